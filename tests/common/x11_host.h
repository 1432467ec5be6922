// The host's side, for tests that embed a window of the program in an X
// window of their own as a host embeds a plug-in's editor: the test's own
// connection to the display, and a top-level X window mapped on it that a
// window of the program takes as its parent.
//
//   class Embedded : public x11_host::Fixture {};  // `display`, `parent`
//   HWND view = CreateWindowExW(0, u"Mine", u"", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48,
//                               x11_host::as_parent(parent), nullptr, nullptr, nullptr);
#pragma once

// Before Xlib: its macros (None, Bool) would break the test framework's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>

struct HWND__;

namespace x11_host {

// A top-level X window, `width` by `height` at the root's top left, once the
// server has mapped it. It hears of nothing but its own structure.
inline ::Window mapped_window(Display* d, unsigned width, unsigned height) {
  const ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0, 0);
  XSelectInput(d, w, StructureNotifyMask);
  XMapWindow(d, w);
  for (XEvent e;;) {
    XNextEvent(d, &e);
    if (e.type == MapNotify) break;
  }
  return w;
}

// The X window as the parent a window of the program is made in
// (CreateWindowEx's), as a host hands a plug-in its window.
inline HWND__* as_parent(::Window w) { return reinterpret_cast<HWND__*>(static_cast<uintptr_t>(w)); }

// `display`, the test's own connection, and `parent`, a window mapped on it
// (mapped_window). A fixture deriving from it calls SetUp first and stops
// where that failed (HasFatalFailure), and calls TearDown last, once the
// program's windows in `parent` are gone.
class Fixture : public ::testing::Test {
 protected:
  explicit Fixture(unsigned width = 200, unsigned height = 150) : _width(width), _height(height) {}

  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display: run the tests through ./velbrin test, which starts Xvfb";
    parent = mapped_window(display, _width, _height);
  }
  void TearDown() override {
    if (!display) return;
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
  }

  Display* display = nullptr;
  ::Window parent = 0;

 private:
  unsigned _width, _height;
};

}  // namespace x11_host
