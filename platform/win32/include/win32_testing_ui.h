// Test controls of the window system's visible side: the pointer's state,
// menus and the browser answered, what is alive, and the X11 presenter's
// settings. Input acting as a user and a window's pixels are the stand-in's
// own interface (win32/user_input.h):
//
//   HWND w = CreateWindowExW(0, u"Mine", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 30, ...);
//   win32::click(w, 10, 5);
//   pump();                              // PeekMessage/TranslateMessage/DispatchMessage
//   win32test::set_menu_responder(...);  // answers the next TrackPopupMenu
//
// The stand-in's clock (win32test::advance_clock_ms) decides double clicks
// and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HWND__;
struct HMENU__;
struct _XDisplay;  // Xlib's Display

namespace win32test {

// The pointer's position in screen coordinates.
void pointer_position(int* x, int* y);
// The ShowCursor count (the cursor shows while it is 0 or more).
int cursor_count();

// Another program takes the mouse capture: the holder gets WM_CAPTURECHANGED.
void steal_capture();

// Popup menus: the tree handed to TrackPopupMenu(Ex), answered by a responder
// with a command id, or 0 for a dismissed menu. Without a responder (and with
// no display showing the owner) menus are dismissed.
struct MenuEntry {
  std::string text;  // as given (mnemonic ampersands included), UTF-8
  uint32_t id = 0;
  bool separator = false;
  bool grayed = false;  // grayed or disabled
  bool checked = false;
  uint64_t data = 0;
  std::vector<MenuEntry> children;  // a submenu
};
struct MenuRequest {
  std::vector<MenuEntry> items;
  int x = 0;
  int y = 0;
  uint32_t flags = 0;
  HWND__* owner = nullptr;
};
using MenuResponder = std::function<uint32_t(const MenuRequest&)>;
void set_menu_responder(MenuResponder responder);
std::vector<MenuRequest> menu_requests();
void clear_menu_requests();

// Layout of a popup menu that the X11 presenter shows: items one under
// another from the top padding, submenus listed indented under their title.
constexpr int kX11MenuPadding = 3;
constexpr int kX11MenuItemHeight = 18;
constexpr int kX11MenuSeparatorHeight = 7;

// The browser: ShellExecuteA hands the argument vector of "xdg-open" here
// instead of starting it; the opener answers whether it started.
using UrlOpener = std::function<bool(const std::vector<std::string>& argv)>;
void set_url_opener(UrlOpener opener);  // empty: start xdg-open again

// What is alive, for leak checks.
size_t timer_count();
size_t gdi_object_count();
size_t device_context_count();
size_t menu_count();
// X resources of the X11 presenter: its windows and open display connections.
size_t x11_resource_count();

// Whether frames may be shown through shared memory when the server offers
// it (true at start); false: always through the connection.
void set_x11_shared_memory(bool allowed);
// Requests the program made for another X client's clipboard text.
size_t x11_selection_reads();
// Stops the clipboard bridge as an unload does (its thread joined); false
// when none was running.
bool stop_x11_clipboard_bridge();
// Runs `calls` in the stand-in's X error trap on `display` (any client's
// connection); false when one of their requests failed.
bool x11_trapped(_XDisplay* display, const std::function<void()>& calls);

}  // namespace win32test
