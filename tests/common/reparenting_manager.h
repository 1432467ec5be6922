// A reparenting window manager's steps on a top-level window already
// mapped, played by a test on a connection of its own where no manager runs
// (nobody selects the root's redirection), in the order openbox takes them:
// its frame made at the root's top left, the window reparented into it and
// a title bar over it, a stacking change (a real ConfigureNotify reaches the
// window while the frame still stands at the top left), and only then the
// frame moved so that the window lies where its client put it. The window
// ends where its client asked: no synthetic ConfigureNotify is sent. The
// window goes back to the root, where it lies, when the object goes.
//
//   reparenting_manager::Frame frame(d, w);   // framed at (0, 0) and restacked
//   ASSERT_TRUE(frame.restacked());
//   ...                                       // the client hears it there
//   frame.move_home();                        // the frame to the window's place
#pragma once

#include <X11/Xlib.h>

#include <algorithm>

#include "x11_waits.h"

namespace reparenting_manager {

// Where the window lies in its frame, and so on the screen while the frame
// stands at the top left: below a title bar, inside a border.
constexpr int kBorder = 4, kTitle = 20;

class Frame {
 public:
  Frame(Display* d, ::Window client) : _d(d), _client(client) {
    const ::Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, client, &a);
    ::Window child = 0;
    XTranslateCoordinates(d, client, root, 0, 0, &_home_x, &_home_y, &child);
    _home_x -= kBorder;
    _home_y -= kTitle;
    const unsigned width = unsigned(a.width + 2 * kBorder), height = unsigned(a.height + kTitle + kBorder);
    // The test hears the window's own reports, to know the steps were taken.
    XSelectInput(d, client, StructureNotifyMask);
    _frame = XCreateSimpleWindow(d, root, 0, 0, width, height, 0, 0, 0x808080);
    XReparentWindow(d, client, _frame, kBorder, kTitle);
    XMapWindow(d, _frame);
    // Made after the window, the bar lies over it until the window is raised.
    _bar = XCreateSimpleWindow(d, _frame, 0, 0, width, unsigned(kTitle + kBorder), 0, 0, 0x404040);
    XMapWindow(d, _bar);
    XRaiseWindow(d, client);
    XSync(d, False);
    _restacked = x11_waits::until([&] {
      XEvent e;
      while (XCheckTypedWindowEvent(d, client, ConfigureNotify, &e))
        if (!e.xconfigure.send_event && e.xconfigure.x == kBorder && e.xconfigure.y == kTitle) return true;
      return false;
    });
  }
  ~Frame() {
    // A manager that ends leaves its windows on the root where they show.
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool inside = false;
    if (XQueryTree(_d, _frame, &root, &parent, &children, &count))
      inside = std::find(children, children + count, _client) != children + count;
    if (children) XFree(children);
    if (inside) {
      int x = 0, y = 0;
      ::Window child = 0;
      XTranslateCoordinates(_d, _client, root, 0, 0, &x, &y, &child);
      XSelectInput(_d, _client, NoEventMask);
      XReparentWindow(_d, _client, root, x, y);
    }
    XDestroyWindow(_d, _frame);
    XSync(_d, False);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // The window heard a real ConfigureNotify from the stacking change.
  bool restacked() const { return _restacked; }
  // The frame goes where the window lies where its client put it.
  void move_home() {
    XMoveWindow(_d, _frame, _home_x, _home_y);
    XSync(_d, False);
  }
  ::Window frame() const { return _frame; }

 private:
  Display* _d;
  ::Window _client;
  ::Window _frame = 0, _bar = 0;
  int _home_x = 0, _home_y = 0;
  bool _restacked = false;
};

}  // namespace reparenting_manager
