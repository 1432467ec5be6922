// Windows that record what their procedure sees, and a pump, for the tests
// of the window system's visible side.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32_testing.h"
#include "win32_testing_ui.h"
#include "win32_testing_user.h"

namespace ui_test {

// One message as a window procedure received it. For WM_PAINT the procedure stores zero in wparam
// and lparam and keeps the paint rectangle, so an expected paint must also carry zero in both.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  RECT paint{};  // WM_PAINT: the paint rectangle
  // The paint rectangle is compared only when the message is WM_PAINT, so a stray rectangle on any
  // other message does not affect equality.
  bool operator==(const Seen& o) const {
    return hwnd == o.hwnd && message == o.message && wparam == o.wparam && lparam == o.lparam &&
           (message != WM_PAINT || (paint.left == o.paint.left && paint.top == o.paint.top &&
                                    paint.right == o.paint.right && paint.bottom == o.paint.bottom));
  }
};

// gtest prints mismatched entries with this. lparam is printed as two signed 16-bit halves, so a
// client x of -60 shows as -60 rather than 65476.
inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  os << "{" << s.hwnd << " 0x" << std::hex << s.message << std::dec << " w=0x" << std::hex << s.wparam << std::dec
     << " l=(" << static_cast<short>(LOWORD(s.lparam)) << "," << static_cast<short>(HIWORD(s.lparam)) << ")";
  if (s.message == WM_PAINT)
    os << " paint " << s.paint.left << "," << s.paint.top << "," << s.paint.right << "," << s.paint.bottom;
  return os << "}";
}

// Every window using recording_proc appends to this one list in delivery order. Only the tests
// clear it.
inline std::vector<Seen>& log() {
  static std::vector<Seen> seen;
  return seen;
}

// Messages that a test table names; creation, sizing and the like are not recorded.
inline bool recorded(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_CAPTURECHANGED || m == WM_PAINT || m == WM_KEYDOWN ||
         m == WM_KEYUP || m == WM_CHAR || m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_DESTROY ||
         m == WM_TIMER || m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP || m == WM_COMMAND ||
         m == WM_INITMENUPOPUP || (m >= WM_USER && m < WM_USER + 100);
}

inline LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Unrecorded messages get only default handling, so window creation and sizing behave normally
  // without filling the log.
  if (!recorded(message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  Seen s{hwnd, message, wparam, lparam};
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint validate the update region. Without them the window would stay
    // invalid and WM_PAINT would keep coming.
    BeginPaint(hwnd, &ps);
    s.paint = ps.rcPaint;
    s.wparam = 0;
    s.lparam = 0;
    EndPaint(hwnd, &ps);
  }
  log().push_back(s);
  // Recorded messages still reach the default procedure, which for example passes an unhandled
  // WM_MOUSEWHEEL up to the parent.
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The style argument decides, for example, whether CS_DBLCLKS turns a quick second press into a
// double click.
inline void register_class(const char16_t* name, UINT style, WNDPROC proc = recording_proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// Delivers everything queued for this thread, as a message loop does.
inline void pump() {
  MSG msg;
  // The 10000-message cap ends the loop even if handlers keep posting new messages.
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline Seen mouse(HWND hwnd, UINT message, WPARAM flags, int x, int y) {
  // Each coordinate goes through short and then WORD so a negative value keeps its bits: -60 packs
  // as 0xFFC4, which operator<< prints back as -60.
  return Seen{hwnd, message, flags, MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)))};
}

inline Seen paint(HWND hwnd, RECT r) {
  Seen s{hwnd, WM_PAINT, 0, 0};
  s.paint = r;
  return s;
}

}  // namespace ui_test
