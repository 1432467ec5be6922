// libX11, loaded at first use: a module using the stand-in still loads and
// runs headless where no X library or display exists.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace win32::x11 {

struct Lib {
#define VELBRIN_X11_FUNCTIONS(F)                                                                                  \
  F(XOpenDisplay) F(XCloseDisplay) F(XCreateSimpleWindow) F(XCreateWindow) F(XDestroyWindow) F(XMapWindow)       \
  F(XMapRaised) F(XSelectInput) F(XFlush) F(XSync) F(XPending) F(XNextEvent) F(XPutImage) F(XCreateImage)        \
  F(XCreateGC) F(XFreeGC) F(XGetWindowAttributes) F(XSetErrorHandler) F(XGrabPointer) F(XUngrabPointer)         \
  F(XWarpPointer) F(XDefineCursor) F(XUndefineCursor) F(XCreatePixmapCursor) F(XFreePixmap)     \
  F(XFreeCursor) F(XTranslateCoordinates) F(XResizeWindow) F(XMoveResizeWindow) F(XSetInputFocus)                \
  F(XLookupString) F(XCreateBitmapFromData) F(XGrabKeyboard) F(XUngrabKeyboard) F(XStoreName)
#define VELBRIN_X11_MEMBER(name) decltype(&::name) name = nullptr;
  VELBRIN_X11_FUNCTIONS(VELBRIN_X11_MEMBER)
#undef VELBRIN_X11_MEMBER
};

// The loaded library, or null when it cannot be loaded.
const Lib* lib();

// Runs `calls` with X errors of the calling thread's requests caught instead
// of ending the program; the process's error handler is restored before
// returning. Answers false when an error occurred.
template <typename F>
bool trapped(Display* display, F&& calls);

namespace detail {
bool begin_trap(Display* display);
bool end_trap(Display* display);
}  // namespace detail

template <typename F>
bool trapped(Display* display, F&& calls) {
  detail::begin_trap(display);
  calls();
  return detail::end_trap(display);
}

}  // namespace win32::x11
