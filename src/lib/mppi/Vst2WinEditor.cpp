/*
 * Holds the SDK editor object for the product's editor. The constructor makes a window through the
 * editor window factory, hands it to the editor and registers itself with the plug-in. The host
 * then asks for the size, opens the editor inside its own parent window and later closes it, which
 * also ends the plug-in's open parameter gestures.
 */
#include "mppi/Vst2WinEditor.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "mppi/EditorWindowFactory.h"
#include "mppi/GuiInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/Vst2WinPlugin.h"
#include "pengui/WindowInterface.h"

namespace mppi {

namespace {

// The rectangle's fields are 16 bits wide.
VstInt16 to_rect_coord(int val) { return static_cast<VstInt16>(std::clamp(val, 0, 0x7FFF)); }

}  // namespace

Vst2WinEditor::Vst2WinEditor(Vst2WinPlugin& plugin, GuiInterface& gui) : AEffEditor(&plugin), _gui_ptr(&gui) {
  // The window stays in the smart pointer until the editor has taken it, so a throw from
  // set_window deletes it; after release the editor owns it.
  std::unique_ptr<pengui::WindowInterface> window_aptr(
      use_editor_window_factory().create_window(INITIAL_SIZE, INITIAL_SIZE, nullptr));
  if (!window_aptr) throw std::runtime_error("mppi::Vst2WinEditor::Vst2WinEditor() : Cannot create the editor window.");
  _gui_ptr->set_window(window_aptr.get());
  _window_ptr = window_aptr.release();
  plugin.setEditor(this);
}

// The rectangle is kept in the object because the host reads it through the returned pointer after
// the call.
bool Vst2WinEditor::getRect(ERect** rect_ptr_ptr) {
  try {
    HostGuiInterface* host_ptr = _gui_ptr->get_host();
    const bool can_resize_flag = host_ptr && host_ptr->get_info_num("can_resize_window") != 0.0;
    int width = 0;
    int height = 0;
    if (can_resize_flag) {
      _gui_ptr->get_max_size(width, height);
    } else {
      _gui_ptr->get_size(width, height);
    }
    _rect.top = 0;
    _rect.left = 0;
    _rect.bottom = to_rect_coord(height);
    _rect.right = to_rect_coord(width);
    *rect_ptr_ptr = &_rect;
    return true;
  } catch (...) {
    *rect_ptr_ptr = nullptr;
    return false;
  }
}

bool Vst2WinEditor::open(void* parent_ptr) {
  try {
    return _gui_ptr->open(parent_ptr) == 0;
  } catch (...) {
    return false;
  }
}

void Vst2WinEditor::close() {
  try {
    _gui_ptr->close();
  } catch (...) {
  }
  // The editor's edits end with it, instead of when the parameters' holds
  // run out on the background thread.
  try {
    if (auto* plugin_ptr = static_cast<Vst2WinPlugin*>(getEffect())) plugin_ptr->end_gestures();
  } catch (...) {
  }
}

}  // namespace mppi
