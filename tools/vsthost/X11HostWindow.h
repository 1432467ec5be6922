// A top-level X11 window of the host, for plug-in editors that embed in the
// X window id they are given, as Linux hosts do. Pointer and key input is
// injected with the XTest extension; what the window shows is read back with XGetImage.
// A click on the window's own part (beside an editor in it) takes the
// keyboard to the window, as a host's widgets do when the user clicks them.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PngFile.h"

namespace vsthost {

class X11HostWindow {
 public:
  // How long a window manager may take to show a new window: generous, for
  // one busy on a loaded machine; only a manager that never does reaches it.
  static constexpr std::chrono::milliseconds kShowLimit{std::chrono::seconds(300)};

  // On the display of $DISPLAY, its top left at (x, y) of the screen, shown
  // once this returns; null with the reason when there is no display, or
  // the window did not show within `show_limit` or never can (destroyed, the
  // connection closed, no window manager left to show it).
  static std::unique_ptr<X11HostWindow> create(int width, int height, std::string* error_ptr, int x = 0, int y = 0,
                                               std::chrono::milliseconds show_limit = kShowLimit);
  ~X11HostWindow();
  X11HostWindow(const X11HostWindow&) = delete;
  X11HostWindow& operator=(const X11HostWindow&) = delete;

  unsigned long id() const { return _window; }
  // Reads the display's events; a closed window is no longer alive.
  void process_events();
  bool alive() const { return _alive; }
  // The pointer to a point of the window, and buttons (1 left, 2 middle, 3 right).
  void move(int x, int y);
  // The pointer moved by (dx, dy) from wherever it is (a plug-in may have put
  // it elsewhere during a drag).
  void move_by(int dx, int dy);
  void button(int button, bool down);
  // The key of an X key symbol (XK_Home, XK_Shift_L, ...) pressed or released.
  void key(unsigned long keysym, bool down);
  // What the window shows (children included).
  Picture picture();
  // The keyboard focus to this window, as a window manager gives it to the
  // window the user chose; whether the window holds it now.
  void take_focus();
  bool has_focus();
  // Key presses and button presses this window itself received (read by
  // process_events); the keys' symbols (without modifiers) in that order.
  int keys_received() const { return _keys; }
  int clicks_received() const { return _clicks; }
  const std::vector<unsigned long>& keys_heard() const { return _keys_heard; }

 private:
  X11HostWindow() = default;
  void* _display = nullptr;
  unsigned long _window = 0;
  unsigned long _delete_atom = 0;
  int _width = 0;
  int _height = 0;
  bool _alive = true;
  int _keys = 0;
  int _clicks = 0;
  std::vector<unsigned long> _keys_heard;
};

}  // namespace vsthost
