// The desktop around top-level windows: screen and frame metrics, window
// frames, activation and the foreground window, mouse-leave tracking, and
// the tests' controls of them.
#include <algorithm>
#include <map>
#include <mutex>

#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"
#include "win32/user_input.h"
#include "win32/seams.h"

namespace win32::user {
namespace {

// Frame metrics: fixed, so that outer sizes are the same everywhere.
constexpr int kBorder = 1;
// The frame and caption sizes below are what both AdjustWindowRectEx and the window frames use, so
// a client size asked for and the outer size a window gets always agree.
constexpr int kFixedFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kPaddedBorder = 4;
constexpr int kEdge = 2;
constexpr int kCaption = 23;
constexpr int kSmallCaption = 17;
constexpr int kMenuBar = 20;
// Taken off the screen height only for SM_CYFULLSCREEN, as the height of a taskbar along the
// bottom.
constexpr int kTaskbar = 40;

// The one shared activation state. Every user copies what it needs under the mutex and sends
// messages only after releasing it: a window procedure that calls GetActiveWindow or
// GetForegroundWindow locks this same non-recursive mutex, and would deadlock if the sender still
// held it.
struct Desktop {
  std::mutex mutex;
  int screen_width = 1920;
  int screen_height = 1080;
  HWND active = nullptr;
  HWND foreground = nullptr;
  // Starts true, so the program begins in the foreground and its first activation sends no
  // WM_ACTIVATEAPP.
  bool app_active = true;
  // Saved by application_left and taken back, then cleared, by switch_application(true).
  HWND active_before_switch = nullptr;
  HWND tracked = nullptr;  // TrackMouseEvent's window (TME_LEAVE)
  // Counts per window from note_menu_bar_drawn, read by menu_bar_draw_count; a window's count goes
  // when it is forgotten.
  std::map<HWND, int> menu_draws;
};

Desktop& desktop() {
  // A function-local static is built once even with many threads calling, and is never deleted, so
  // it stays usable while the process exits.
  static Desktop* d = [] {
    auto* made = new Desktop;  // lives until exit
    // Where top-level windows show on a display, the screen is its screen:
    // a window centred on the screen is centred there.
    user::x11_top_screen_size(&made->screen_width, &made->screen_height);
    return made;
  }();
  return *d;
}

// Top-level windows of the calling thread, in creation order.
std::vector<HWND> own_top_windows() {
  // A thread's windows only: message-only windows and WS_CHILD windows are skipped, since neither
  // gets WM_ACTIVATEAPP.
  std::vector<HWND> found;
  const DWORD thread = GetCurrentThreadId();
  for (HWND top : children_of(nullptr)) {
    bool mine = false;
    with_window(top, [&](Window& w) { mine = w.thread_id == thread && !w.message_only && !(w.style & WS_CHILD); });
    if (mine) found.push_back(top);
  }
  return found;
}

// Low word the WA_ state, high word 1 for a minimized window; WA_INACTIVE for a minimized window
// gives 0x10000.
WPARAM activate_wparam(int state, HWND hwnd) {
  return MAKEWPARAM(static_cast<WORD>(state), IsIconic(hwnd) ? 1 : 0);
}

}  // namespace

// Makes `window` the active and foreground window, in the order Windows
// tells it: the old one is deactivated, the program hears WM_ACTIVATEAPP
// when it was in the background, then the new one is activated.
HWND activate(HWND window, int state) {
  HWND previous;
  bool was_active;
  {
    auto& d = desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    previous = d.active;
    was_active = d.app_active;
    // Already active with the program in the foreground: nothing is sent. The same window after
    // application_left still goes on, because was_active is false then.
    if (previous == window && was_active) return previous;
    d.active = window;
    d.foreground = window;
    d.app_active = true;
  }
  // The lParam of each WM_ACTIVATE names the other window of the switch.
  if (previous && previous != window && IsWindow(previous))
    SendMessageW(previous, WM_ACTIVATE, activate_wparam(WA_INACTIVE, previous), reinterpret_cast<LPARAM>(window));
  if (!was_active)
    for (HWND top : own_top_windows()) SendMessageW(top, WM_ACTIVATEAPP, TRUE, 0);
  if (IsWindow(window))
    SendMessageW(window, WM_ACTIVATE, activate_wparam(state, window), reinterpret_cast<LPARAM>(previous));
  // A previous window destroyed by a handler during the messages is reported as null, not as a
  // stale handle.
  return previous && IsWindow(previous) ? previous : nullptr;
}

// Worked example: WS_OVERLAPPEDWINDOW has WS_THICKFRAME and the full caption, so each side is 4 +
// 4 = 8 and the top is 8 + 23 = 31, or 51 with a menu.
RECT frame_insets_for(DWORD style, DWORD ex_style, bool menu) {
  int border = 0;
  // Only one of these frames counts, in this order of precedence; the two edge styles are then
  // added on top of it.
  if (style & WS_THICKFRAME) border = kSizeFrame + kPaddedBorder;
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) border = kFixedFrame;
  else if (style & WS_BORDER) border = kBorder;
  if (ex_style & WS_EX_CLIENTEDGE) border += kEdge;
  if (ex_style & WS_EX_STATICEDGE) border += kBorder;
  RECT insets{border, border, border, border};
  // WS_CAPTION is WS_BORDER | WS_DLGFRAME, so both bits are needed; a dialog frame alone gets no
  // caption.
  if ((style & WS_CAPTION) == WS_CAPTION) insets.top += (ex_style & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  if (menu) insets.top += kMenuBar;
  return insets;
}

RECT frame_insets_of(const Window& window) {
  // Children, message-only windows and windows with any parent get no frame, so their client area
  // equals their window rectangle.
  if (window.parent || window.message_only || window.foreign_parent || (window.style & WS_CHILD)) return RECT{};
  return frame_insets_for(window.style, window.ex_style, window.menu != nullptr);
}

void check_mouse_leave(POINT screen, bool outside_every_window) {
  HWND tracked;
  {
    auto& d = desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    tracked = d.tracked;
  }
  if (!tracked) return;
  // While the tracked window holds the capture, the leave waits for the release.
  if (!IsWindow(tracked) || GetCapture() == tracked) return;
  // With the pointer still over the tracked window, tracking goes on.
  if (!outside_every_window && window_from_screen_point(screen) == tracked) return;
  {
    auto& d = desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    // The check above ran without the lock; if TrackMouseEvent picked another window meanwhile,
    // that tracking is kept and no leave is sent to the old window.
    if (d.tracked != tracked) return;
    d.tracked = nullptr;
  }
  // Posted, and tracking ends with it, so each TME_LEAVE request yields at most one WM_MOUSELEAVE.
  PostMessageW(tracked, WM_MOUSELEAVE, 0, 0);
}

void activate_from_display(HWND top) {
  if (!IsWindow(top)) return;
  const HWND focus = focus_window();
  // Noted before activate, which may move the focus to the top window.
  const bool inside = focus && focus != top && top_window_of(focus) == top;
  activate(top, WA_CLICKACTIVE);
  // The display gives the focus to the top window only; a child of it that
  // the program focused keeps it.
  if (inside && IsWindow(focus) && focus_window() != focus) SetFocus(focus);
}

// Only the foreground moves; the active window and app_active stay as they were, and no message is
// sent.
void embedded_took_input(HWND top) {
  if (!IsWindow(top)) return;
  auto& d = desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.foreground = top;
}

void application_left() {
  HWND previous;
  {
    auto& d = desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Already in the background: a repeated call sends nothing and keeps the saved window.
    if (!d.app_active) return;
    previous = d.active;
    d.active_before_switch = previous;
    d.active = nullptr;
    d.foreground = nullptr;
    d.app_active = false;
  }
  if (previous && IsWindow(previous)) SendMessageW(previous, WM_ACTIVATE, activate_wparam(WA_INACTIVE, previous), 0);
  // Order: the old window is deactivated first, then each of the thread's top windows hears
  // WM_ACTIVATEAPP FALSE, then the focus is cleared.
  for (HWND top : own_top_windows()) SendMessageW(top, WM_ACTIVATEAPP, FALSE, 0);
  if (GetFocus()) SetFocus(nullptr);
}

// Drops every reference to the window, so no getter, tracking check or switch back can return a
// handle that is gone.
void forget_desktop_state(HWND hwnd) {
  auto& d = desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (d.active == hwnd) d.active = nullptr;
  if (d.foreground == hwnd) d.foreground = nullptr;
  if (d.active_before_switch == hwnd) d.active_before_switch = nullptr;
  if (d.tracked == hwnd) d.tracked = nullptr;
  d.menu_draws.erase(hwnd);
}

void note_menu_bar_drawn(HWND hwnd) {
  auto& d = desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  ++d.menu_draws[hwnd];
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

extern "C" {

int WINAPI GetSystemMetrics(int index) {
  int width, height;
  {
    auto& d = desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    width = d.screen_width;
    height = d.screen_height;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    // No taskbar is taken off the width, so the full-screen width is the screen width.
    case SM_CXFULLSCREEN: return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return height;
    // The work area (less the taskbar) less a caption.
    case SM_CYFULLSCREEN: return std::max(0, height - kTaskbar - kCaption);
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return kSmallCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kFixedFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizeFrame;
    case SM_CXPADDEDBORDER: return kPaddedBorder;
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CYMENU: return kMenuBar;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMONITORS: return 1;
    // Any index not listed, including ones Windows defines, reads 0.
    default: return 0;
  }
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Grows the client rectangle into the window rectangle: client {0,0,100,100} with
  // WS_OVERLAPPEDWINDOW and no menu becomes {-8,-31,108,108}.
  const RECT f = frame_insets_for(style, ex_style, menu != FALSE);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

HWND WINAPI SetActiveWindow(HWND hwnd) {
  if (injected_failure("SetActiveWindow")) return nullptr;
  // Null deactivates the active window and sends that to it, without touching the foreground,
  // app_active or WM_ACTIVATEAPP.
  if (!hwnd) {
    HWND previous;
    {
      auto& d = desktop();
      std::lock_guard<std::mutex> lock(d.mutex);
      previous = d.active;
      d.active = nullptr;
    }
    if (previous && IsWindow(previous)) SendMessageW(previous, WM_ACTIVATE, activate_wparam(WA_INACTIVE, previous), 0);
    return previous;
  }
  auto window = find_window(hwnd);
  if (!window) return nullptr;
  // Only the owning thread may activate a window; others get ERROR_ACCESS_DENIED.
  if (window->thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A child activates its top-level window; where top_window_of finds none the window itself is
  // used.
  HWND top = top_window_of(hwnd);
  return activate(top ? top : hwnd, WA_ACTIVE);
}

HWND WINAPI GetActiveWindow(void) {
  HWND active;
  {
    auto& d = desktop();
    std::lock_guard<std::mutex> lock(d.mutex);
    active = d.active;
  }
  // Another thread's active window reads as null for the caller, while GetForegroundWindow shows
  // it to every thread.
  return active && GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId() ? active : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (injected_failure("SetForegroundWindow")) return FALSE;
  // Unlike SetActiveWindow, any thread may do this, and the result is TRUE once the window exists.
  auto window = find_window(hwnd);
  if (!window) return FALSE;
  HWND top = top_window_of(hwnd);
  activate(top ? top : hwnd, WA_ACTIVE);
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
  auto& d = desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.foreground;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  DWORD style = 0;
  if (!with_window(hwnd, [&](Window& w) { style = w.style; })) return FALSE;
  return (style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
  DWORD style = 0;
  if (!with_window(hwnd, [&](Window& w) { style = w.style; })) return FALSE;
  return (style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled = false;
  if (!with_window(hwnd, [&](Window& w) {
        was_disabled = (w.style & WS_DISABLED) != 0;
        if (enable) w.style &= ~static_cast<DWORD>(WS_DISABLED);
        else w.style |= WS_DISABLED;
      }))
    return FALSE;
  // WM_ENABLE only on a real change: a disabled window enabled gives true == true and is sent;
  // enabling an enabled one sends nothing.
  if (was_disabled == (enable != FALSE)) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // Returns the state before the call, not whether it succeeded.
  return was_disabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  DWORD style = 0;
  if (!with_window(hwnd, [&](Window& w) { style = w.style; })) return FALSE;
  return (style & WS_DISABLED) ? FALSE : TRUE;
}

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& d = desktop();
  if (track->dwFlags & TME_QUERY) {
    std::lock_guard<std::mutex> lock(d.mutex);
    // Only TME_LEAVE is kept, so a query never reports hover tracking.
    track->dwFlags = d.tracked ? TME_LEAVE : 0;
    track->hwndTrack = d.tracked;
    track->dwHoverTime = 0;
    return TRUE;
  }
  if (!IsWindow(track->hwndTrack)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (track->dwFlags & TME_CANCEL) {
    std::lock_guard<std::mutex> lock(d.mutex);
    // Cancelling names the window; a cancel for a window not tracked is a no-op that still
    // succeeds.
    if ((track->dwFlags & TME_LEAVE) && d.tracked == track->hwndTrack) d.tracked = nullptr;
    return TRUE;
  }
  // Requests without TME_LEAVE, such as hover only, are accepted and ignored.
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    // One window is tracked at a time; a new request replaces the old silently, with no leave sent
    // to it.
    d.tracked = track->hwndTrack;
  }
  // Asked while the pointer is already elsewhere: the leave comes at once.
  check_mouse_leave(cursor_position());
  return TRUE;
}

}  // extern "C"

namespace win32 {

// Sent synchronously, so whatever the window's procedure does with WM_CLOSE is done before this
// returns.
void close_window(HWND__* window) { SendMessageW(window, WM_CLOSE, 0, 0); }

}  // namespace win32

namespace win32::seams {

void set_screen_size(int width, int height) {
  auto& d = desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  // Negative sizes are stored as 0.
  d.screen_width = std::max(width, 0);
  d.screen_height = std::max(height, 0);
}

void switch_application(bool back) {
  if (back) {
    HWND target;
    {
      auto& d = desktop();
      std::lock_guard<std::mutex> lock(d.mutex);
      if (d.app_active) return;
      target = d.active_before_switch;
      d.active_before_switch = nullptr;
    }
    // A saved window destroyed while away falls back to the newest of the thread's top windows,
    // since own_top_windows lists them in creation order.
    if (!target || !IsWindow(target)) {
      std::vector<HWND> tops = own_top_windows();
      target = tops.empty() ? nullptr : tops.back();
    }
    if (target) {
      activate(target, WA_CLICKACTIVE);
    } else {
      auto& d = desktop();
      std::lock_guard<std::mutex> lock(d.mutex);
      // No window to activate: the program still returns to the foreground, with no messages.
      d.app_active = true;
    }
    return;
  }
  application_left();
}

ScreenRect drag_window_edge(HWND__* window, int edge, ScreenRect proposed) {
  RECT rect{proposed.left, proposed.top, proposed.right, proposed.bottom};
  // The window may change the proposed rectangle in place; whatever it leaves is the size the
  // window is given and the rectangle returned.
  SendMessageW(window, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&rect));
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

int menu_bar_draw_count(HWND__* window) {
  auto& d = desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  auto it = d.menu_draws.find(window);
  // A window never drawn, or already forgotten, reads 0.
  return it == d.menu_draws.end() ? 0 : it->second;
}

}  // namespace win32::seams
