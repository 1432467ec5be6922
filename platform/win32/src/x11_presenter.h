// The X11 presenter, shared by its sources: one class for both kinds of
// window it shows.
//
// - Embedded: a top window of ours living in a host's X window (the id a
//   Linux host passes to effEditOpen) gets a child X window of that id.
// - Top-level: a top-level or popup window of ours becomes an X top-level
//   window; its child windows become X subwindows.
//
// Each presenter has its own display connection, used by the window's thread
// only (it reads the events when that thread pumps its messages). Frames
// drawn by another thread (a render thread) are put on a second connection
// of that presenter, so that showing them never waits for the window's
// thread.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "keyboard_internal.h"
#include "user_frame.h"
#include "user_internal.h"
#include "x11_frame.h"
#include "x11_lib.h"

namespace win32::user::x11p {

// What a presenter's window hears, embedded or top-level. An embedded one
// hears keys only while its editor holds the keyboard (hear_keys).
constexpr long kKeyEventMask = KeyPressMask | KeyReleaseMask;
constexpr long kWindowEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                  kKeyEventMask | StructureNotifyMask | FocusChangeMask | EnterWindowMask |
                                  LeaveWindowMask;

// X windows and display connections open, for the tests' leak checks.
void count_resources(int delta);

class X11Presenter final : public Presenter, public std::enable_shared_from_this<X11Presenter> {
 public:
  X11Presenter(Display* display, ::Window window, HWND hwnd, bool top_level);

  // A top-level window's hints, title, keyboard and cursor, before it shows.
  void prepare(const Window& record);
  // An embedded window's host window: the keyboard goes back there when
  // none of the editor's windows holds it any more.
  void embedded_in(::Window host) { _host_window = host; }

  DWORD thread() const { return _thread; }
  bool top_level() const { return _top_level; }
  // Whether the X window is this presenter's, one of its subwindows, or one
  // of the menus and boxes it has open.
  bool owns_x_window(::Window window);

  void present(FrameBuffer& frame, const RECT& area) override;
  bool on_display() const override { return true; }
  void resized(int width, int height) override;
  void moved(POINT client_origin) override;
  void shown(bool visible) override;
  void titled(const std::u16string& title) override;
  void child_changed(HWND child) override;
  void child_destroyed(HWND child) override;
  void destroyed() override;
  POINT screen_origin() override;
  void capture_changed(bool held) override;
  void cursor_visibility(bool shown) override;
  void cursor_changed(HCURSOR cursor) override;
  bool warp_pointer(POINT screen) override;
  void focus_changed(bool focused) override;
  bool track_menu(HMENU menu, POINT screen, UINT* chosen) override;
  bool message_box(const std::u16string& title, const std::u16string& text, const std::vector<BoxButton>& buttons,
                   int default_answer, int escape_answer, int* answer) override;
  bool ask_line(const std::u16string& title, std::u16string* text) override;

  // Reads the display's events (the window's thread, while it pumps).
  void process_events();

  // Test controls.
  ::Window x_window() const { return _window; }
  ::Window x_window_of(HWND hwnd);

 private:
  // Puts pixels of a buffer of that size at `area` of the target (this
  // connection, the window's thread).
  void put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target);
  // A modal window's life: an override-redirect window on the root (named
  // when `title` is given; 0 when it cannot be made), its events one by one
  // (the presenter's own window kept painted meanwhile), and its end with
  // the grabs it took.
  ::Window open_modal(int x, int y, int width, int height, unsigned border, long event_mask,
                      const std::u16string* title);
  // The screen the modal windows show on, in root coordinates: they are
  // placed wholly inside it.
  RECT screen_area();
  XEvent next_modal_event(::Window modal);
  // The next event of a window that `is_modal` takes; other windows' exposes
  // and the moves of ours and its frames are handled, the rest dropped.
  XEvent next_modal_event(const std::function<bool(::Window)>& is_modal);
  void close_modal(::Window modal, bool grabbed_keyboard, bool grabbed_pointer);
  // Grabs the keyboard for a modal window; false when the server refused.
  bool take_keyboard(::Window modal);
  void handle(const XEvent& e);
  void handle_key(const XEvent& e);
  void handle_focus(const XEvent& e);
  // The keyboard went from this window (a focus-out read before): heard in
  // order with the keys read before it, and decided once the input the
  // server sent before the check (`read_all_first`) has been read and
  // handled.
  void post_keyboard_left(bool read_all_first);
  void keyboard_left(bool read_all_first);
  // A click into this embedded window takes the X focus back while one of
  // its windows has the keyboard.
  void keyboard_back_on_click();
  // A click on this window may still come: the pointer is over it, and a
  // click button is down or another client's grab holds the pointer.
  bool click_held_over_window();
  // A focus-out's check that waited for a held click runs now: the click
  // came, or the pointer shows it will not.
  void focus_check_waits_no_more();
  // The window that keys and their state go to now.
  HWND keyboard_target();
  // Shift, Ctrl and Alt held as an event's modifier bits say.
  void follow_modifiers(unsigned state);
  // Every key held or not as the server has it now.
  void reread_keyboard();
  // The modifier bit of Alt in the server's modifier mapping.
  unsigned alt_mask();
  // The X focus, where it is still ours, back to the window that had it
  // before one of our windows took it, or to the host's window.
  void give_back_keyboard();
  // Whether this embedded window takes key events: only while its editor
  // holds the keyboard (top-level windows always do). Otherwise X hands the
  // keys typed over it on to the host's window that has the focus; and
  // where another client gives it the focus, keys reach it once it has
  // heard that (handle_focus), typed before they reach no window.
  void hear_keys(bool heard);
  // A top-level window's place on the screen is what the server vouches
  // for at an instant, never a reading kept while a window manager is still
  // at work: a pointer event's root and window coordinates, and the server
  // asked again whenever the window or a frame a manager put it in moves or
  // changes parent.
  void handle_configure(const XEvent& e);
  void follow_pointer(::Window window, int x, int y, int x_root, int y_root, Bool same_screen);
  // Hears the windows between ours and the root (a manager's frames): a
  // frame that moves moves ours on the screen and tells ours nothing.
  void follow_frames();
  bool is_frame(::Window window) const;
  // Asks the server where the window, of that size, is now.
  void reread_place(int width, int height);
  // The record follows the place (client area, on the screen).
  void take_place(const RECT& now);
  void apply_cursor();
  void set_hints(DWORD style, DWORD ex_style, int width, int height);

  Display* _display;
  ::Window _window;
  ::Window _root = 0;
  ::Window _host_window = 0;      // embedded: the host's window we live in
  ::Window _keyboard_before = 0;  // embedded: the X focus before ours took it
  Visual* _visual = nullptr;
  int _depth = 0;
  GC _gc = nullptr;
  Cursor _blank_cursor = 0;
  const HWND _hwnd;
  const DWORD _thread;
  const bool _top_level;
  std::atomic<bool> _gone{false};  // the X window is gone (read by the render thread)
  bool _grabbed = false;
  bool _cursor_hidden = false;
  bool _focus_check_waits = false;  // a focus-out's check waits for the click held down
  bool _pointer_held_away = false;  // embedded: another client's grab took the pointer from over us
  bool _hears_keys = false;         // embedded: the window selects key events
  HCURSOR _cursor = nullptr;
  Cursor _shown_cursor = 0;  // the X cursor defined on the window, 0: none
  unsigned _alt_mask = 0;  // 0: not read yet
  XIM _im = nullptr;
  XIC _ic = nullptr;
  RECT _exposed{};  // Expose rectangles gathered until the last of a series
  bool _has_exposed = false;
  RECT _configured{};  // the geometry last asked of or reported by the server (client, on the screen)
  std::vector<::Window> _frames;  // top-level: the windows between ours and the root, heard
  std::map<HWND, ::Window> _children;  // subwindows of the window's child windows
  std::vector<::Window> _modals;       // menus and boxes open (under _render_mutex, as _children)
  // Frames put on this connection (the window's thread), and frames put on
  // a second connection by any other thread.
  std::unique_ptr<FramePutter> _putter;
  std::mutex _render_mutex;
  Display* _render_display = nullptr;
  std::unique_ptr<FramePutter> _render_putter;
};

// The presenters of the calling thread, for the pump and the modal loops.
std::vector<std::shared_ptr<X11Presenter>> presenters_of_thread(DWORD thread);
// The presenter showing an X window (or one of its subwindows), or null.
std::shared_ptr<X11Presenter> presenter_of_x_window(::Window window);

// Keys: the US layout's virtual key, scan code and extended bit at an X key
// code (the evdev numbering of X servers on Linux); vk 0 when the place has
// none.
KeyPlace key_place(unsigned keycode);
// The key of a press or release as Windows has it: the key at its place,
// but the keypad's digit or its caret key as X's keysym for the event's
// state says (Num Lock, and Shift as the keymap has it). A release is the
// key its press was. `shift_let_go`: Shift only turned a keypad digit
// into its caret key, and the key goes without it (Home, not Shift+Home).
struct EventKey {
  KeyPlace place;
  bool shift_let_go = false;
};
EventKey key_of_event(const XKeyEvent& event);
// The keys at a key code held or not, as the server's keymap of held keys
// says: a keypad key held is the key its press was and the other of its two
// is up; where its press went elsewhere, neither is held.
std::vector<std::pair<UINT, bool>> keys_at(unsigned keycode, bool held);
// The server has the key at a key code up: a keypad key there is no longer
// the key its press was, so that one pressed next while another window has
// the keyboard reads as neither of its two.
void forget_press_at(unsigned keycode);

// The X cursor of a cursor handle on a display: the cursor font's arrow and
// I-beam for the system cursors, an ARGB cursor for one that
// CreateIconIndirect made; 0 when there is none (the window's default).
Cursor make_x_cursor(Display* display, HCURSOR cursor);

}  // namespace win32::user::x11p
