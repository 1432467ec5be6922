// The editor calls of HostedEffect.
#include "VstHost.h"

namespace vsthost {

// The plug-in fills an ERect pointer through ptr; a zero answer or a null rect leaves 0 x 0.
void HostedEffect::editor_size(int* width, int* height) {
  ERect* rect = nullptr;
  *width = *height = 0;
  if (!dispatch(effEditGetRect, 0, 0, &rect) || !rect) return;
  *width = rect->right - rect->left;
  *height = rect->bottom - rect->top;
}

bool HostedEffect::open_editor(unsigned long x11_window, int width, int height) {
  if (_editor_open || !(_effect->flags & effFlagsHasEditor)) return false;
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(x11_window));
  // Without an X11 window a headless host window is made, sized by effEditGetRect and kept at
  // least 1 x 1, and its id becomes the parent.
  if (!x11_window) {
    editor_size(&width, &height);
    _editor_host = std::make_unique<EditorHost>(width > 0 ? width : 1, height > 0 ? height : 1);
    parent = reinterpret_cast<void*>(_editor_host->id());
  }
  // A refused open drops that host window, so editor_host answers null.
  if (!dispatch(effEditOpen, 0, 0, parent)) {
    _editor_host.reset();
    return false;
  }
  _editor_open = true;
  return true;
}

void HostedEffect::idle_editor(int times) {
  for (int i = 0; i < times && _editor_open; ++i) {
#ifdef _WIN32
    // A Windows host's loop delivers the editor's messages; the plug-in's
    // idle call only idles.
    EditorHost::pump();
#endif
    dispatch(effEditIdle);
  }
}

void HostedEffect::close_editor() {
  // effEditClose goes only to an open editor; the host window goes after it in any case.
  if (_editor_open) dispatch(effEditClose);
  _editor_open = false;
  _editor_host.reset();
}

}  // namespace vsthost
