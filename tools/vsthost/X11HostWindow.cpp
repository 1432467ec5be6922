#include "X11HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace vsthost {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// Whether a client (a window manager) takes the map requests of the root's
// children: where none does, the server maps a window at once.
bool maps_are_redirected(Display* d) {
  XWindowAttributes root{};
  return XGetWindowAttributes(d, DefaultRootWindow(d), &root) && (root.all_event_masks & SubstructureRedirectMask);
}

// Waits until the window, whose map was requested, shows: "" then, else
// why it did not (with `closed` set where the server closed the
// connection). It fails as soon as the window can no longer show, not only
// at the limit.
std::string wait_until_shown(Display* d, Window w, std::chrono::milliseconds limit, bool* closed) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + limit;
  for (;;) {
    // Every event sent before the server's answer to this round trip is in
    // the queue after it.
    XSync(d, False);
    XEvent e;
    if (XCheckTypedWindowEvent(d, w, MapNotify, &e)) return "";
    if (XCheckTypedWindowEvent(d, w, DestroyNotify, &e)) return "the window was destroyed before it showed";
    // A window manager that took the map request and ended without
    // granting it leaves the window unmapped for good: nobody else will.
    XWindowAttributes a{};
    if (!maps_are_redirected(d) && XGetWindowAttributes(d, w, &a) && a.map_state == IsUnmapped)
      return "the window never showed, and no window manager is left to show it";
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) {
      return "the window manager did not show the window within " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
    }
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0 &&
        (connection.revents & (POLLHUP | POLLERR))) {
      *closed = true;
      return "the X server closed the connection";
    }
  }
}

}  // namespace

std::unique_ptr<X11HostWindow> X11HostWindow::create(int width, int height, std::string* error_ptr, int x, int y,
                                                     std::chrono::milliseconds show_limit) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    if (error_ptr) *error_ptr = "no X display (is DISPLAY set?)";
    return nullptr;
  }
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display);
    if (error_ptr) *error_ptr = "the X display has no XTest extension";
    return nullptr;
  }
  std::unique_ptr<X11HostWindow> w(new X11HostWindow);
  w->_display = display;
  w->_width = width > 0 ? width : 1;
  w->_height = height > 0 ? height : 1;
  const int screen = DefaultScreen(display);
  w->_window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(w->_width),
                                   static_cast<unsigned>(w->_height), 0, BlackPixel(display, screen),
                                   BlackPixel(display, screen));
  XStoreName(display, w->_window, "vsthost editor");
  Atom delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, w->_window, &delete_atom, 1);
  w->_delete_atom = delete_atom;
  XSelectInput(display, w->_window, StructureNotifyMask | KeyPressMask | ButtonPressMask);
  XMapWindow(display, w->_window);
  // On the screen before it is used, so the editor can be shown at once.
  bool closed = false;
  const std::string not_shown = wait_until_shown(display, w->_window, show_limit, &closed);
  if (!not_shown.empty()) {
    if (error_ptr) *error_ptr = not_shown;
    // A connection the server closed is left as it is: closing it would
    // talk to the server, which Xlib takes as fatal.
    if (closed) w->_display = nullptr;
    return nullptr;
  }
  return w;
}

X11HostWindow::~X11HostWindow() {
  if (!_display) return;
  if (_alive) XDestroyWindow(dpy(_display), _window);
  XCloseDisplay(dpy(_display));
}

void X11HostWindow::process_events() {
  Display* d = dpy(_display);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == ClientMessage && static_cast<unsigned long>(e.xclient.data.l[0]) == _delete_atom) {
      XDestroyWindow(d, _window);
      XSync(d, False);
    }
    if (e.type == DestroyNotify && e.xdestroywindow.window == _window) _alive = false;
    if (e.type == KeyPress && e.xkey.window == _window) {
      ++_keys;
      _keys_heard.push_back(XLookupKeysym(&e.xkey, 0));
    }
    if (e.type == ButtonPress && e.xbutton.window == _window) {
      ++_clicks;
      XSetInputFocus(d, _window, RevertToParent, e.xbutton.time);
      XSync(d, False);
    }
  }
}

void X11HostWindow::move(int x, int y) {
  Display* d = dpy(_display);
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(d, _window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
  XSync(d, False);
}

void X11HostWindow::move_by(int dx, int dy) {
  Display* d = dpy(_display);
  XTestFakeRelativeMotionEvent(d, dx, dy, CurrentTime);
  XSync(d, False);
}

void X11HostWindow::button(int button, bool down) {
  Display* d = dpy(_display);
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(d, False);
}

void X11HostWindow::key(unsigned long keysym, bool down) {
  Display* d = dpy(_display);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, static_cast<KeySym>(keysym)), down ? True : False, CurrentTime);
  XSync(d, False);
}

void X11HostWindow::take_focus() {
  Display* d = dpy(_display);
  XSetInputFocus(d, _window, RevertToParent, CurrentTime);
  XSync(d, False);
}

bool X11HostWindow::has_focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy(_display), &focus, &revert);
  return focus == _window;
}

Picture X11HostWindow::picture() {
  Picture p;
  Display* d = dpy(_display);
  XImage* image = XGetImage(d, _window, 0, 0, static_cast<unsigned>(_width), static_cast<unsigned>(_height), AllPlanes,
                            ZPixmap);
  if (!image) return p;
  p.width = _width;
  p.height = _height;
  p.pixels.resize(static_cast<size_t>(_width) * _height);
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x)
      p.pixels[static_cast<size_t>(y) * _width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

}  // namespace vsthost
