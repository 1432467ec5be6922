// Waits for what an X server shows of other clients, for tests that play
// the user on a display connection of their own: a window drawn, the next
// popup (a menu or a box) once drawn, a box that shows, the keyboard focus,
// and a client that has handled every event sent to it so far. Each wait
// polls until the hang margin (hang_limit.h) and answers whether the state
// came; none stands for a time.
//
//   if (!x11_waits::until([&] { return x11_waits::has_focus(d, w); })) ...
//   x11_waits::caught_up(d, chooser);   // it has read the keys sent before
//   const x11_waits::Popup menu = x11_waits::next_popup(d, face);
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"

namespace x11_waits {

// Until `done` holds; false after a hang. A wait given a shorter `give_up`
// gives up then to do something else (a retry), never taking that for a hang;
// it too ends with the test's waits.
inline bool until(const std::function<bool()>& done, std::chrono::milliseconds give_up = testsupport::kHangLimit) {
  const auto end = std::min(std::chrono::steady_clock::now() + give_up, testsupport::hang_deadline());
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A wait as `until` that runs `pump`, the program's message pump, before
// each look: the program hears of its X events only as its thread pumps.
//
//   const auto pump_until = x11_waits::pumping(ui_test::pump);
//   ASSERT_TRUE(pump_until([&] { return shown(); }));
inline auto pumping(void (*pump)()) {
  return [pump](const std::function<bool()>& done) {
    return until([&] {
      pump();
      return done();
    });
  };
}

// The 0xRRGGBB pixel of a window, or ~0 when it cannot be read.
inline uint32_t pixel(Display* d, ::Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0u;
  const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return p;
}

// A rectangle of a window's 0xRRGGBB pixels from its top left, rows top to
// bottom; empty when it cannot be read.
inline std::vector<uint32_t> pixels(Display* d, ::Window w, int width, int height) {
  std::vector<uint32_t> out;
  XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.reserve(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  XDestroyImage(image);
  return out;
}

// An override-redirect window the root shows (a menu or a box), where it lies.
struct Popup {
  ::Window window = 0;  // 0: none
  XWindowAttributes at{};
};

// The next override-redirect window to show on the root, not one of
// `not_these` (those of steps before, which may not have gone yet) and one
// that `wanted` takes, once it has drawn itself: its face colour `face` in
// the corner it fills last. One not wholly on the screen (misplaced) is
// taken as it shows: the server has no pixels for the part off it, and
// what shows of the rest may be anything. No window: none showed, or it
// never drew.
inline Popup next_popup(Display* d, uint32_t face, const std::vector<::Window>& not_these = {},
                        const std::function<bool(const XWindowAttributes&)>& wanted = nullptr) {
  Popup p;
  const bool shown = until([&] {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    for (unsigned c = 0; c < count && !p.window; ++c) {
      XWindowAttributes a;
      if (std::find(not_these.begin(), not_these.end(), children[c]) != not_these.end() ||
          !XGetWindowAttributes(d, children[c], &a) || !a.override_redirect || a.map_state != IsViewable ||
          (wanted && !wanted(a)))
        continue;
      p.window = children[c];
      p.at = a;
    }
    if (children) XFree(children);
    return p.window != 0;
  });
  if (!shown) return Popup{};
  const bool whole = p.at.x >= 0 && p.at.y >= 0 && p.at.x + p.at.width <= DisplayWidth(d, DefaultScreen(d)) &&
                     p.at.y + p.at.height <= DisplayHeight(d, DefaultScreen(d));
  if (whole && !until([&] { return pixel(d, p.window, p.at.width - 1, p.at.height - 1) == face; })) return Popup{};
  return p;
}

// A box or line dialog the root shows now: an override-redirect window with
// a title (menus have none). The X11 tests take turns on the display, so
// one that shows is the program's under test. No window: none shows.
struct Box {
  ::Window window = 0;
  std::string title;
};
inline Box shown_box(Display* d) {
  Box box;
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned c = 0; c < count && !box.window; ++c) {
    XWindowAttributes a;
    char* name = nullptr;
    if (XGetWindowAttributes(d, children[c], &a) && a.override_redirect && a.map_state == IsViewable &&
        XFetchName(d, children[c], &name) && name && *name) {
      box.window = children[c];
      box.title = name;
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return box;
}

// The window or one of its descendants has the keyboard focus.
inline bool has_focus(Display* d, ::Window w) {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  while (focus != 0 && focus != PointerRoot) {
    if (focus == w) return true;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

// The pointer lies over the window.
inline bool pointer_over(Display* d, ::Window w) {
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(d, w, &root, &child, &root_x, &root_y, &x, &y, &mask)) return false;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a)) return false;
  return x >= 0 && y >= 0 && x < a.width && y < a.height;
}

// Whether the window's client answers the window manager's ping
// (_NET_WM_PING in WM_PROTOCOLS).
inline bool answers_ping(Display* d, ::Window w) {
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(d, w, &protocols, &count)) return false;
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || protocols[i] == ping;
  XFree(protocols);
  return found;
}

// Pings the window's client as a window manager does and waits for its
// answer. A client reads its events in order, so the answer comes once it
// has read every event the server sent it before the ping, the keys and
// clicks given so far among them. False when it does not answer pings or
// did not answer before a hang.
inline bool caught_up(Display* d, ::Window w) {
  if (!answers_ping(d, w)) return false;
  const ::Window root = DefaultRootWindow(d);
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
  // The answer goes to the root window for the window manager's eyes.
  XWindowAttributes root_attributes{};
  XGetWindowAttributes(d, root, &root_attributes);
  XSelectInput(d, root, root_attributes.your_event_mask | SubstructureNotifyMask);
  static long serial = 0;
  const long stamp = ++serial;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = static_cast<long>(w);
  XSendEvent(d, w, False, NoEventMask, &event);
  XSync(d, False);
  struct Wanted {
    Atom protocols, ping;
    long stamp;
  } wanted{protocols, ping, stamp};
  auto is_answer = [](Display*, XEvent* e, XPointer arg) -> Bool {
    const Wanted& want = *reinterpret_cast<const Wanted*>(arg);
    return e->type == ClientMessage && e->xclient.message_type == want.protocols &&
           static_cast<Atom>(e->xclient.data.l[0]) == want.ping && e->xclient.data.l[1] == want.stamp;
  };
  XEvent answer{};
  return until(
      [&] {
        return XCheckIfEvent(d, &answer, is_answer, reinterpret_cast<XPointer>(&wanted)) == True;
      });
}

}  // namespace x11_waits
