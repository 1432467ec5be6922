// Test controls of the window system's visible side: input injected as a
// user would give it, pixels read back, menus and the browser answered.
//
//   HWND w = CreateWindowExW(0, u"Mine", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 30, ...);
//   win32test::click(w, 10, 5);          // move, left press, left release
//   pump();                              // PeekMessage/TranslateMessage/DispatchMessage
//   win32test::Image shown = win32test::window_pixels(w);
//
// Input goes to the window under the pointer (or the capture holder) as
// posted messages; the test pumps the window's thread to deliver them. The
// stand-in's clock (win32test::advance_clock_ms) decides double clicks and
// timers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HWND__;
struct HMENU__;
struct _XDisplay;  // Xlib's Display

namespace win32test {

enum class Button { kLeft = 0, kRight = 1, kMiddle = 2 };

// Pointer input in screen coordinates.
void move_pointer(int x, int y);
void press(Button button);
void release(Button button);
// Turns the wheel by `delta` (120 a notch, positive away from the user).
void turn_wheel(int delta);
// Shift and Control as held keys (MK_SHIFT, MK_CONTROL in mouse messages).
void hold_key(uint32_t vk, bool down);
// Moves to a point of the window's client area, then presses and releases.
void click(HWND__* window, int x, int y, Button button = Button::kLeft);
void move_to(HWND__* window, int x, int y);
// The pointer's position in screen coordinates.
void pointer_position(int* x, int* y);
// The ShowCursor count (the cursor shows while it is 0 or more).
int cursor_count();

// Typing into the focused window: each character as a key press and release
// ('\r' Enter, '\x1b' Escape, '\b' Backspace, others as character keys); the
// window's thread turns them into WM_CHAR with TranslateMessage.
void type_text(const std::u16string& text);
void press_key(uint32_t vk);

// Another program takes the mouse capture: the holder gets WM_CAPTURECHANGED.
void steal_capture();

// A window's client area as its top window's frame buffer holds it: BGRX,
// rows top to bottom (pixels hidden by nothing: a child's area includes what
// its own children drew over it).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Image window_pixels(HWND__* window);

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

// The X window that shows a window of ours (a top-level window's, or the
// subwindow of a child window), 0 when it is headless.
unsigned long x11_window_of(HWND__* window);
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
