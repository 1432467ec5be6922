// libX11 (and, where present, its shared-memory and rendering extensions),
// loaded at first use: a module using the stand-in still loads and runs
// headless where no X library or display exists.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

namespace win32::x11 {

struct Lib {
#define VELBRIN_X11_FUNCTIONS(F)                                                                                  \
  F(XOpenDisplay) F(XCloseDisplay) F(XCreateSimpleWindow) F(XCreateWindow) F(XDestroyWindow) F(XMapWindow)       \
  F(XMapRaised) F(XSelectInput) F(XFlush) F(XSync) F(XPending) F(XNextEvent) F(XPutImage) F(XCreateImage)        \
  F(XCreateGC) F(XFreeGC) F(XGetWindowAttributes) F(XSetErrorHandler) F(XGrabPointer) F(XUngrabPointer)         \
  F(XWarpPointer) F(XQueryPointer) F(XDefineCursor) F(XUndefineCursor) F(XCreatePixmapCursor)                    \
  F(XFreePixmap) F(XFreeCursor) F(XTranslateCoordinates) F(XResizeWindow) F(XMoveResizeWindow)                   \
  F(XSetInputFocus)                                                                                              \
  F(XLookupString) F(XCreateBitmapFromData) F(XGrabKeyboard) F(XUngrabKeyboard) F(XStoreName)                   \
  F(XUnmapWindow) F(XMoveWindow) F(XInternAtom) F(XChangeProperty) F(XDeleteProperty) F(XSetWMProtocols)        \
  F(XGetInputFocus) F(XSetSubwindowMode) F(XCreateFontCursor) F(XCreatePixmap) F(XSetWMNormalHints)             \
  F(XRefreshKeyboardMapping) F(XkbSetDetectableAutoRepeat) F(XOpenIM) F(XCloseIM) F(XCreateIC) F(XDestroyIC)   \
  F(Xutf8LookupString) F(XFilterEvent) F(XSetSelectionOwner) F(XGetSelectionOwner) F(XConvertSelection)         \
  F(XGetWindowProperty) F(XFree) F(XSendEvent) F(XDisplayString) F(XSetLocaleModifiers) F(XCheckIfEvent)         \
  F(XQueryKeymap) F(XGetModifierMapping) F(XFreeModifiermap) F(XQueryTree)
#define VELBRIN_X11_MEMBER(name) decltype(&::name) name = nullptr;
  VELBRIN_X11_FUNCTIONS(VELBRIN_X11_MEMBER)
};

// libXext's shared-memory images.
struct ShmLib {
#define VELBRIN_XSHM_FUNCTIONS(F) \
  F(XShmQueryExtension) F(XShmCreateImage) F(XShmAttach) F(XShmDetach) F(XShmPutImage)
  VELBRIN_XSHM_FUNCTIONS(VELBRIN_X11_MEMBER)
};

// libXrender's pictures, for cursors with an alpha channel.
struct RenderLib {
#define VELBRIN_XRENDER_FUNCTIONS(F) \
  F(XRenderQueryExtension) F(XRenderFindStandardFormat) F(XRenderCreatePicture) F(XRenderFreePicture) \
  F(XRenderCreateCursor)
  VELBRIN_XRENDER_FUNCTIONS(VELBRIN_X11_MEMBER)
#undef VELBRIN_X11_MEMBER
};

// The loaded libraries, or null when one cannot be loaded.
const Lib* lib();
const ShmLib* shm_lib();
const RenderLib* render_lib();

// Whether the program's top-level windows go to a display: one is named
// (DISPLAY), the environment does not ask for headless windows
// (VELBRIN_HEADLESS set to anything but "" or "0"), and the library loads.
bool top_windows_on_display();
// Opens a connection for top-level windows; null when no display is
// reachable, which is remembered. In a program of ours (not a module a host
// loaded) the process's error handler is then our logger.
Display* open_display_for_top_windows();

// Every connection of this copy of the stand-in is opened and closed
// through these: an X error on one of them that no trap of its thread
// catches is ours to log, never the host's to hear.
Display* open_display(const char* name);
void close_display(Display* display);

// Whether this copy of the stand-in is linked into the program itself (the
// installer, a test program) rather than into a module a host loaded. A
// program owns its process's X state; a module is a guest in it.
bool linked_into_program();

// Our logger: logs the error through the debug output.
int log_error(Display* display, XErrorEvent* error);
// Makes log_error the process's handler for good (a program's choice).
void install_error_logger();

// Runs `calls` with the X errors of their requests on `display` caught
// instead of reaching the process's handler. Answers false when an error
// occurred.
//
// Traps work per thread: while any thread traps, one handler of ours is the
// process's, chained to the handler it found. It takes an error that
// belongs to a trap of the thread reading it (the thread-local state of
// that trap) and logs one on another connection of ours; every other
// error goes on to the handler found. When the last trap ends the handler
// found is the process's again, unless another replaced ours meanwhile:
// that one stays.
template <typename F>
bool trapped(Display* display, F&& calls);

namespace detail {
struct Enclosing {
  Display* display;
  bool failed;
};
Enclosing begin_trap(Display* display);
bool end_trap(Display* display, Enclosing enclosing);
}  // namespace detail

template <typename F>
bool trapped(Display* display, F&& calls) {
  const detail::Enclosing enclosing = detail::begin_trap(display);
  calls();
  return detail::end_trap(display, enclosing);
}

}  // namespace win32::x11
