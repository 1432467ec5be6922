// On Linux a host's GUI thread runs no Windows message loop: the editor's
// messages (input, paints, timers) are delivered when the host idles the
// editor. On Windows the host's own loop does this.
#include "EditorPump.h"

#ifndef _WIN32
#include <windows.h>
#endif

namespace vst2 {

void pump_editor_messages() {
#ifndef _WIN32
  // Bounded, so a window that keeps asking for paints cannot hold the host.
  constexpr int kMaxMessages = 256;
  MSG msg;
  for (int i = 0; i < kMaxMessages && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // The host's own loop may be waiting for it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
#endif
}

}  // namespace vst2
