// The X11 presenter's windows and events: frames put after each paint and
// present, and on Expose; pointer, buttons, wheel and keys become the same
// messages as headless input, read when the window's thread pumps its
// messages; the mouse capture is a pointer grab.
#include "x11_presenter.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "gdi_internal.h"
#include "keyboard_internal.h"
#include "stand_in.h"
#include "win32/user_input.h"
#include "win32/seams.h"
#include "x11_clipboard.h"

namespace win32::user::x11p {
namespace {

using x11::lib;
using x11::trapped;

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<X11Presenter>> presenters;
  size_t resources = 0;  // windows and displays open
};

Registry& registry() {
  static Registry* r = new Registry;  // lives until exit
  return *r;
}

void add_presenter(const std::shared_ptr<X11Presenter>& presenter) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().presenters.push_back(presenter);
}

// The client area's rectangle on the screen as the window record holds it.
RECT client_rect_of(HWND hwnd) {
  RECT r{};
  with_window(hwnd, [&](Window& w) { r = w.rect; });
  return r;
}

unsigned extent(LONG from, LONG to) { return static_cast<unsigned>(std::max<LONG>(to - from, 1)); }

// Window manager hints as the Motif toolkit defined them.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long input_mode;
  unsigned long status;
};
// The buttons that click (the wheel's are buttons too).
constexpr unsigned kClickButtons = Button1Mask | Button2Mask | Button3Mask;

constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kMotifFuncResize = 2, kMotifFuncMove = 4, kMotifFuncMinimize = 8, kMotifFuncClose = 32;
constexpr unsigned long kMotifDecorBorder = 2, kMotifDecorResize = 4, kMotifDecorTitle = 8, kMotifDecorMenu = 16,
                        kMotifDecorMinimize = 32;

// Text for the server's Latin-1 window name (the UTF-8 one is exact).
std::string latin1_of(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

void count_resources(int delta) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().resources += delta;
}

std::vector<std::shared_ptr<X11Presenter>> presenters_of_thread(DWORD thread) {
  std::vector<std::shared_ptr<X11Presenter>> mine;
  std::lock_guard<std::mutex> lock(registry().mutex);
  for (auto& p : registry().presenters)
    if (p->thread() == thread) mine.push_back(p);
  return mine;
}

std::shared_ptr<X11Presenter> presenter_of_x_window(::Window window) {
  std::vector<std::shared_ptr<X11Presenter>> all;
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    all = registry().presenters;
  }
  for (auto& p : all)
    if (p->owns_x_window(window)) return p;
  return nullptr;
}

X11Presenter::X11Presenter(Display* display, ::Window window, HWND hwnd, bool top_level)
    : _display(display), _window(window), _hwnd(hwnd), _thread(GetCurrentThreadId()), _top_level(top_level) {
  const int screen = DefaultScreen(display);
  _root = RootWindow(display, screen);
  _visual = DefaultVisual(display, screen);
  _depth = DefaultDepth(display, screen);
  _putter = std::make_unique<FramePutter>(display, window);
}

void X11Presenter::prepare(const Window& record) {
  _configured = record.rect;
  trapped(_display, [&] {
    set_hints(record.style, record.ex_style, record.rect.right - record.rect.left,
              record.rect.bottom - record.rect.top);
  });
  titled(record.title);
  // A held key repeats as presses alone, which tell a repeat from a new press.
  Bool detectable = False;
  lib()->XkbSetDetectableAutoRepeat(_display, True, &detectable);
  // Text from keys through the user's input method, else the built-in one.
  if (lib()->XSetLocaleModifiers("")) _im = lib()->XOpenIM(_display, nullptr, nullptr, nullptr);
  if (!_im && lib()->XSetLocaleModifiers("@im=none")) _im = lib()->XOpenIM(_display, nullptr, nullptr, nullptr);
  if (_im) {
    _ic = lib()->XCreateIC(_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, _window,
                           XNFocusWindow, _window, nullptr);
  }
  _cursor_hidden = cursor_show_count() < 0;
  _cursor = GetCursor();
  apply_cursor();
}

bool X11Presenter::owns_x_window(::Window window) {
  if (window == _window) return true;
  std::lock_guard<std::mutex> lock(_render_mutex);
  for (auto& [hwnd, x] : _children)
    if (x == window) return true;
  return std::find(_modals.begin(), _modals.end(), window) != _modals.end();
}

::Window X11Presenter::x_window_of(HWND hwnd) {
  if (hwnd == _hwnd) return _window;
  std::lock_guard<std::mutex> lock(_render_mutex);
  auto it = _children.find(hwnd);
  return it == _children.end() ? 0 : it->second;
}

void X11Presenter::put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target) {
  _putter->put(pixels, width, height, area, target);
}

void X11Presenter::present(FrameBuffer& frame, const RECT& area) {
  if (GetCurrentThreadId() == _thread) {
    if (!_gone) _putter->show(frame, area);
    return;
  }
  // Another thread (a render thread) drew the frame: it shows it on a
  // connection of its own, without waiting for the window's thread.
  std::lock_guard<std::mutex> lock(_render_mutex);
  if (_gone) return;
  if (!_render_display) {
    _render_display = x11::open_display(lib()->XDisplayString(_display));
    if (!_render_display) return;
    count_resources(1);
    _render_putter = std::make_unique<FramePutter>(_render_display, _window);
  }
  _render_putter->show(frame, area);
}

void X11Presenter::resized(int width, int height) {
  if (_gone) return;
  // The size the server just reported needs no request back.
  const bool reported = _top_level && _configured.right - _configured.left == width &&
                        _configured.bottom - _configured.top == height;
  trapped(_display, [&] {
    if (!reported)
      lib()->XResizeWindow(_display, _window, static_cast<unsigned>(std::max(width, 1)),
                           static_cast<unsigned>(std::max(height, 1)));
    if (_top_level) {
      _configured.right = _configured.left + width;
      _configured.bottom = _configured.top + height;
      DWORD style = 0, ex_style = 0;
      with_window(_hwnd, [&](Window& w) {
        style = w.style;
        ex_style = w.ex_style;
      });
      set_hints(style, ex_style, width, height);
    }
  });
}

void X11Presenter::moved(POINT client_origin) {
  if (_gone || !_top_level) return;
  // Moving a window to where the server says it is could move it again
  // under a window manager that decorates it.
  if (client_origin.x == _configured.left && client_origin.y == _configured.top) return;
  trapped(_display, [&] { lib()->XMoveWindow(_display, _window, client_origin.x, client_origin.y); });
  _configured = RECT{client_origin.x, client_origin.y, client_origin.x + (_configured.right - _configured.left),
                     client_origin.y + (_configured.bottom - _configured.top)};
}

void X11Presenter::shown(bool visible) {
  if (_gone || !_top_level) return;
  trapped(_display, [&] {
    if (visible) lib()->XMapRaised(_display, _window);
    else lib()->XUnmapWindow(_display, _window);
  });
}

void X11Presenter::titled(const std::u16string& title) {
  if (_gone || !_top_level) return;
  const std::string utf8 = utf16_to_utf8(title);
  trapped(_display, [&] {
    lib()->XStoreName(_display, _window, latin1_of(title).c_str());
    lib()->XChangeProperty(_display, _window, lib()->XInternAtom(_display, "_NET_WM_NAME", False),
                           lib()->XInternAtom(_display, "UTF8_STRING", False), 8, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  });
}

void X11Presenter::set_hints(DWORD style, DWORD, int width, int height) {
  MotifHints motif{};
  const bool caption = (style & WS_CAPTION) == WS_CAPTION;
  const bool sizable = (style & WS_THICKFRAME) != 0;
  if (!caption) {
    // No caption: the window manager draws nothing around it.
    motif.flags = kMotifDecorations;
    motif.decorations = sizable ? kMotifDecorBorder | kMotifDecorResize : 0;
  } else if (!sizable) {
    motif.flags = kMotifDecorations | kMotifFunctions;
    motif.decorations = kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu | kMotifDecorMinimize;
    motif.functions = kMotifFuncMove | kMotifFuncMinimize | kMotifFuncClose;
  }
  const Atom motif_atom = lib()->XInternAtom(_display, "_MOTIF_WM_HINTS", False);
  if (motif.flags) {
    lib()->XChangeProperty(_display, _window, motif_atom, motif_atom, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(&motif), 5);
  } else {
    lib()->XDeleteProperty(_display, _window, motif_atom);
  }
  (void)kMotifFuncResize;
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  if (!sizable) {
    // A window without a sizing border keeps its size.
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = std::max(width, 1);
    hints.min_height = hints.max_height = std::max(height, 1);
  }
  lib()->XSetWMNormalHints(_display, _window, &hints);
}

void X11Presenter::child_changed(HWND child) {
  if (_gone || !_top_level) return;
  HWND parent = nullptr;
  RECT rect{};
  bool visible = false;
  if (!with_window(child, [&](Window& w) {
        parent = w.parent;
        rect = w.rect;
        visible = (w.style & WS_VISIBLE) != 0;
      }))
    return;
  ::Window parent_x = parent == _hwnd ? _window : x_window_of(parent);
  if (!parent_x && parent) {
    child_changed(parent);
    parent_x = x_window_of(parent);
  }
  if (!parent_x) return;
  ::Window x = x_window_of(child);
  const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
  trapped(_display, [&] {
    if (!x) {
      // No background of its own: what the top window's frame shows
      // through it is put once for the whole tree.
      XSetWindowAttributes attributes{};
      attributes.background_pixmap = None;
      attributes.event_mask = ExposureMask;
      x = lib()->XCreateWindow(_display, parent_x, rect.left, rect.top, extent(rect.left, rect.right),
                               extent(rect.top, rect.bottom), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixmap | CWEventMask, &attributes);
    } else {
      lib()->XMoveResizeWindow(_display, x, rect.left, rect.top, extent(rect.left, rect.right),
                               extent(rect.top, rect.bottom));
    }
    if (visible && !empty) lib()->XMapWindow(_display, x);
    else lib()->XUnmapWindow(_display, x);
  });
  if (!x) return;
  std::lock_guard<std::mutex> lock(_render_mutex);
  if (_children.emplace(child, x).second) count_resources(1);
}

void X11Presenter::child_destroyed(HWND child) {
  if (!_top_level) return;
  ::Window x = 0;
  {
    std::lock_guard<std::mutex> lock(_render_mutex);
    auto it = _children.find(child);
    if (it == _children.end()) return;
    x = it->second;
    _children.erase(it);
  }
  count_resources(-1);
  // Its own children went first: their subwindows are already gone.
  if (!_gone) trapped(_display, [&] { lib()->XDestroyWindow(_display, x); });
}

void X11Presenter::destroyed() {
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    auto& list = registry().presenters;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; }), list.end());
  }
  {
    std::lock_guard<std::mutex> lock(_render_mutex);
    _render_putter.reset();
    if (_render_display) {
      x11::close_display(_render_display);
      _render_display = nullptr;
      count_resources(-1);
    }
    count_resources(-static_cast<int>(_children.size()));
    _children.clear();  // destroyed with the top window
  }
  if (!_display) return;
  _putter.reset();
  trapped(_display, [&] {
    if (_grabbed) lib()->XUngrabPointer(_display, CurrentTime);
    if (!_gone) lib()->XDestroyWindow(_display, _window);
    if (_blank_cursor) lib()->XFreeCursor(_display, _blank_cursor);
    if (_shown_cursor && _shown_cursor != _blank_cursor) lib()->XFreeCursor(_display, _shown_cursor);
  });
  if (_ic) lib()->XDestroyIC(_ic);
  if (_im) lib()->XCloseIM(_im);
  _gone = true;
  x11::close_display(_display);
  _display = nullptr;
  count_resources(-2);
}

POINT X11Presenter::screen_origin() {
  if (_top_level) {
    // The record follows the server's reports: no round trip, any thread.
    const RECT r = client_rect_of(_hwnd);
    return POINT{r.left, r.top};
  }
  int x = 0, y = 0;
  ::Window child;
  if (_gone) return POINT{0, 0};
  trapped(_display, [&] { lib()->XTranslateCoordinates(_display, _window, _root, 0, 0, &x, &y, &child); });
  return POINT{x, y};
}

void X11Presenter::capture_changed(bool held) {
  if (_gone) return;
  // A host may destroy its window, and ours with it, at any time.
  trapped(_display, [&] {
    if (held) {
      _grabbed = lib()->XGrabPointer(_display, _window, False,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    } else if (_grabbed) {
      lib()->XUngrabPointer(_display, CurrentTime);
      _grabbed = false;
    }
  });
}

void X11Presenter::cursor_visibility(bool shown) {
  if (_gone) return;
  if (_top_level) {
    _cursor_hidden = !shown;
    apply_cursor();
    return;
  }
  trapped(_display, [&] {
    if (shown) {
      lib()->XUndefineCursor(_display, _window);
      return;
    }
    if (!_blank_cursor) {
      // An all-clear mask makes a cursor that shows nothing.
      static const char kZeros[8] = {};
      Pixmap blank = lib()->XCreateBitmapFromData(_display, _window, kZeros, 8, 8);
      XColor black{};
      _blank_cursor = lib()->XCreatePixmapCursor(_display, blank, blank, &black, &black, 0, 0);
      lib()->XFreePixmap(_display, blank);
    }
    lib()->XDefineCursor(_display, _window, _blank_cursor);
  });
}

void X11Presenter::cursor_changed(HCURSOR cursor) {
  if (_gone || !_top_level || cursor == _cursor) return;
  _cursor = cursor;
  apply_cursor();
}

void X11Presenter::apply_cursor() {
  trapped(_display, [&] {
    if (_cursor_hidden) {
      if (!_blank_cursor) {
        static const char kZeros[8] = {};
        Pixmap blank = lib()->XCreateBitmapFromData(_display, _window, kZeros, 8, 8);
        XColor black{};
        _blank_cursor = lib()->XCreatePixmapCursor(_display, blank, blank, &black, &black, 0, 0);
        lib()->XFreePixmap(_display, blank);
      }
      lib()->XDefineCursor(_display, _window, _blank_cursor);
      return;
    }
    if (_shown_cursor && _shown_cursor != _blank_cursor) lib()->XFreeCursor(_display, _shown_cursor);
    _shown_cursor = _cursor ? make_x_cursor(_display, _cursor) : 0;
    if (_shown_cursor) lib()->XDefineCursor(_display, _window, _shown_cursor);
    else lib()->XUndefineCursor(_display, _window);
  });
}

bool X11Presenter::warp_pointer(POINT screen) {
  if (_gone) return false;
  lib()->XWarpPointer(_display, None, _root, 0, 0, 0, 0, screen.x, screen.y);
  lib()->XFlush(_display);
  return true;
}

void X11Presenter::focus_changed(bool focused) {
  if (_gone) return;
  if (!focused) {
    if (!_top_level) give_back_keyboard();
    return;
  }
  if (_top_level) {
    XWindowAttributes attributes{};
    // The server refuses the focus to a window that does not show.
    if (!trapped(_display, [&] { lib()->XGetWindowAttributes(_display, _window, &attributes); }) ||
        attributes.map_state != IsViewable)
      return;
  } else {
    // The window that has the keyboard now (the host's, as a rule) gets it
    // back when the editor lets it go; taken from one of our windows, the
    // one noted before stays.
    ::Window now = None;
    int revert = 0;
    lib()->XGetInputFocus(_display, &now, &revert);
    if (!owns_x_window(now)) _keyboard_before = now;
    // Before the focus moves, so that no key typed after it finds the
    // window deaf.
    hear_keys(true);
  }
  trapped(_display, [&] { lib()->XSetInputFocus(_display, _window, RevertToParent, CurrentTime); });
}

void X11Presenter::hear_keys(bool heard) {
  if (_top_level || _hears_keys == heard) return;
  _hears_keys = heard;
  trapped(_display, [&] {
    lib()->XSelectInput(_display, _window, heard ? kWindowEventMask : kWindowEventMask & ~kKeyEventMask);
  });
}

void X11Presenter::give_back_keyboard() {
  // The keyboard moves to another window of this editor: it stays ours.
  const HWND now_focused = focus_window();
  if (now_focused && top_window_of(now_focused) == _hwnd) return;
  // Keys typed while the pointer lies over the editor are the host's again,
  // as on Windows they go to the window with the focus: X hands them on
  // from a window that does not take them to the host's window it lies in.
  hear_keys(false);
  const ::Window before = std::exchange(_keyboard_before, None);
  ::Window now = None;
  int revert = 0;
  lib()->XGetInputFocus(_display, &now, &revert);
  // A user who took the keyboard elsewhere meanwhile keeps it there.
  if (!owns_x_window(now)) return;
  // To the window that had it; where there was none, or it went meanwhile,
  // to the host's window we live in.
  if (before == None ||
      !trapped(_display, [&] { lib()->XSetInputFocus(_display, before, RevertToParent, CurrentTime); }))
    trapped(_display, [&] { lib()->XSetInputFocus(_display, _host_window, RevertToParent, CurrentTime); });
}

void X11Presenter::process_events() {
  while (_display && !_gone && lib()->XPending(_display)) {
    XEvent e;
    lib()->XNextEvent(_display, &e);
    if (_ic && lib()->XFilterEvent(&e, None)) continue;
    handle(e);
  }
  // A grab that ends with the pointer elsewhere sends this window no
  // crossing, and a release there no button event: a focus check that waits
  // for a held click asks the server again at each pump, and runs once the
  // server shows no click held over this window.
  if (_focus_check_waits && _display && !_gone && !click_held_over_window()) focus_check_waits_no_more();
}

void X11Presenter::handle(const XEvent& e) {
  switch (e.type) {
    case Expose: {
      RECT area{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
      if (!_top_level) {
        mark_presented(_hwnd, &area);
        break;
      }
      // The server tells each window what it lost: that window repaints it.
      HWND exposed_window = _hwnd;
      if (e.xexpose.window != _window) {
        {
          std::lock_guard<std::mutex> lock(_render_mutex);
          exposed_window = nullptr;
          for (auto& [hwnd, x] : _children)
            if (x == e.xexpose.window) exposed_window = hwnd;
        }
        if (!exposed_window) break;
      }
      invalidate_client(exposed_window, &area, false);
      // What the frame holds shows at once, once for a series of rectangles.
      const POINT offset = exposed_window == _hwnd ? POINT{0, 0} : offset_in_top(exposed_window);
      area = RECT{area.left + offset.x, area.top + offset.y, area.right + offset.x, area.bottom + offset.y};
      _exposed = _has_exposed ? gdi::rect_union(_exposed, area) : area;
      _has_exposed = true;
      if (e.xexpose.count == 0) {
        const RECT exposed = std::exchange(_exposed, RECT{});
        _has_exposed = false;
        mark_presented(_hwnd, &exposed);
      }
      break;
    }
    case MotionNotify:
      follow_pointer(e.xmotion.window, e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root,
                     e.xmotion.same_screen);
      inject_pointer_move(POINT{e.xmotion.x_root, e.xmotion.y_root});
      if (!(e.xmotion.state & kClickButtons)) focus_check_waits_no_more();
      break;
    case EnterNotify:
    case LeaveNotify:
      follow_pointer(e.xcrossing.window, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root, e.xcrossing.y_root,
                     e.xcrossing.same_screen);
      if (!_top_level && e.xcrossing.window == _window) {
        // A window manager that focuses on click grabs the pointer on the
        // host's window as the button goes down, and holds the click until
        // it has moved the keyboard: the pointer leaves us for the grab. A
        // grab that ends with the pointer over us brings it back with a
        // crossing (just before the click comes through, or instead of it),
        // and a focus check that waited for the click runs; one that ends
        // with the pointer elsewhere sends us nothing, and the check runs
        // once the pump has asked the server (process_events).
        _pointer_held_away = e.type == LeaveNotify && e.xcrossing.mode == NotifyGrab;
        if (!_pointer_held_away) focus_check_waits_no_more();
      }
      if (e.type == LeaveNotify && _top_level && e.xcrossing.mode == NotifyNormal &&
          e.xcrossing.detail != NotifyInferior)
        pointer_left(POINT{e.xcrossing.x_root, e.xcrossing.y_root});
      break;
    case ButtonPress:
    case ButtonRelease: {
      follow_pointer(e.xbutton.window, e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root,
                     e.xbutton.same_screen);
      follow_modifiers(e.xbutton.state);
      const bool down = e.type == ButtonPress;
      _pointer_held_away = false;
      if (down && !_top_level) embedded_took_input(_hwnd);
      if (down && e.xbutton.button >= Button1 && e.xbutton.button <= Button3) keyboard_back_on_click();
      focus_check_waits_no_more();
      note_cursor_position(POINT{e.xbutton.x_root, e.xbutton.y_root});
      switch (e.xbutton.button) {
        case Button1: inject_button(0, down, static_cast<uint32_t>(e.xbutton.time)); break;
        case Button2: inject_button(2, down, static_cast<uint32_t>(e.xbutton.time)); break;
        case Button3: inject_button(1, down, static_cast<uint32_t>(e.xbutton.time)); break;
        case Button4:
          if (down) inject_wheel(WHEEL_DELTA);
          break;
        case Button5:
          if (down) inject_wheel(-WHEEL_DELTA);
          break;
        // The horizontal wheel turns as the wheel does with Shift held.
        case 6:
          if (down && _top_level) inject_wheel(WHEEL_DELTA, MK_SHIFT);
          break;
        case 7:
          if (down && _top_level) inject_wheel(-WHEEL_DELTA, MK_SHIFT);
          break;
        default: break;
      }
      break;
    }
    case KeyPress:
    case KeyRelease:
      // Embedded or not, keys arrive as presses and releases by their
      // place, so that Shift and Ctrl hold for the keys and clicks they go
      // with (a selection extended, a copy or a paste in a host's editor).
      // The modifiers held are what the event says: another program (a
      // window manager's shortcut) may have taken a release.
      follow_modifiers(e.xkey.state);
      handle_key(e);
      break;
    case FocusIn:
    case FocusOut:
      handle_focus(e);
      break;
    case ConfigureNotify:
      if (_top_level && (e.xconfigure.window == _window || is_frame(e.xconfigure.window))) handle_configure(e);
      break;
    case ReparentNotify:
      // A window manager framed the window, or let it go: the frames are
      // heard from now on, and the place they give it asked after that.
      if (_top_level && (e.xreparent.window == _window || is_frame(e.xreparent.window))) {
        follow_frames();
        reread_place(_configured.right - _configured.left, _configured.bottom - _configured.top);
      }
      break;
    case MapNotify:
      // The server refuses the focus to a window that does not show yet: a
      // window given the keyboard before it showed takes it now. Without it
      // the keys would go wherever the focus was left (nowhere, once the
      // window that held it is gone) and a window manager may not be there
      // to hand it over.
      if (_top_level && e.xmap.window == _window) {
        HWND held = GetFocus();
        while (held && held != _hwnd) held = GetParent(held);
        if (held) focus_changed(true);
      }
      break;
    case ClientMessage:
      if (_top_level && e.xclient.message_type == lib()->XInternAtom(_display, "WM_PROTOCOLS", False) &&
          static_cast<Atom>(e.xclient.data.l[0]) == lib()->XInternAtom(_display, "WM_DELETE_WINDOW", False)) {
        // The user closes the window: the program decides what that does.
        SendMessageW(_hwnd, WM_CLOSE, 0, 0);
      }
      break;
    case MappingNotify: {
      XMappingEvent mapping = e.xmapping;
      lib()->XRefreshKeyboardMapping(&mapping);
      if (mapping.request == MappingModifier) _alt_mask = 0;
      break;
    }
    case DestroyNotify:
      if (e.xdestroywindow.window == _window) {
        _gone = true;
        // The host destroyed its window and ours with it.
        if (!_top_level && IsWindow(_hwnd)) DestroyWindow(_hwnd);
      }
      break;
    default: break;
  }
}

void X11Presenter::handle_key(const XEvent& e) {
  const HWND focus = focus_window();
  if (!focus) return;
  XKeyEvent key = e.xkey;
  const EventKey event_key = key_of_event(key);
  const KeyPlace& place = event_key.place;
  if (e.type == KeyRelease) {
    if (place.vk) send_key(focus, place, false);
    return;
  }
  char buffer[64];
  KeySym sym = 0;
  std::u16string text;
  if (_ic) {
    Status status = 0;
    const int n = lib()->Xutf8LookupString(_ic, &key, buffer, sizeof buffer - 1, &sym, &status);
    if ((status == XLookupChars || status == XLookupBoth) && n > 0) text = utf8_to_utf16(std::string_view(buffer, n));
  } else {
    const int n = lib()->XLookupString(&key, buffer, sizeof buffer - 1, &sym, nullptr);
    for (int i = 0; i < n; ++i) text += static_cast<char16_t>(static_cast<unsigned char>(buffer[i]));
  }
  // X gives Delete its control character; Windows gives that character only
  // to Ctrl with Backspace.
  if (text == u"\x7f" && place.vk != VK_BACK) text.clear();
  if (place.vk) {
    if (event_key.shift_let_go) follow_modifiers(key.state & ~ShiftMask);
    send_key(focus, place, true, &text);
    return;
  }
  // A key without a place on the US layout only types.
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
      post_input_message(focus, WM_UNICHAR, c, 1);
    } else {
      post_input_message(focus, WM_CHAR, c, 1);
    }
  }
}

HWND X11Presenter::keyboard_target() {
  const HWND focus = focus_window();
  return focus ? focus : _hwnd;
}

unsigned X11Presenter::alt_mask() {
  if (_alt_mask) return _alt_mask;
  _alt_mask = Mod1Mask;  // where the mapping names no Alt key
  XModifierKeymap* map = lib()->XGetModifierMapping(_display);
  if (!map) return _alt_mask;
  for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const unsigned code = map->modifiermap[modifier * map->max_keypermod + i];
      const UINT vk = code ? key_place(code).vk : 0;
      if (vk == VK_LMENU || vk == VK_RMENU) {
        _alt_mask = 1u << modifier;
        lib()->XFreeModifiermap(map);
        return _alt_mask;
      }
    }
  }
  lib()->XFreeModifiermap(map);
  return _alt_mask;
}

void X11Presenter::follow_modifiers(unsigned state) {
  user::follow_modifiers(keyboard_target(), (state & ShiftMask) != 0, (state & ControlMask) != 0,
                         (state & alt_mask()) != 0);
}

void X11Presenter::reread_keyboard() {
  char keymap[32] = {};
  if (!trapped(_display, [&] { lib()->XQueryKeymap(_display, keymap); })) return;
  std::vector<std::pair<UINT, bool>> keys;
  for (unsigned code = 8; code < 256; ++code) {
    const bool held = (keymap[code / 8] >> (code % 8)) & 1;
    if (!held) forget_press_at(code);
    for (const auto& [vk, down] : keys_at(code, held)) {
      // Two places may give one key (the keypad's and the arrows' Home).
      auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == vk; });
      if (it == keys.end()) keys.emplace_back(vk, down);
      else it->second = it->second || down;
    }
  }
  follow_keyboard(keyboard_target(), keys);
}

void X11Presenter::handle_focus(const XEvent& e) {
  const XFocusChangeEvent& f = e.xfocus;
  if (f.window != _window) return;
  // The keyboard comes back, from another window or from a grab (a window
  // manager's shortcut): what was pressed or released meanwhile went to
  // others, so the keys held are asked of the server.
  if (e.type == FocusIn && f.detail != NotifyInferior) reread_keyboard();
  if (f.detail == NotifyPointer || f.detail == NotifyInferior) return;
  if (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed) return;
  if (e.type == FocusIn) {
    const HWND focus = focus_window();
    if (_top_level) activate_from_display(_hwnd);
    else {
      embedded_took_input(_hwnd);
      // The host gave the keyboard to the window we live in: the keys are
      // this window's, as when a host sets the focus to a plug-in's window
      // on Windows, unless one of its own windows has them already.
      if (!(focus && top_window_of(focus) == _hwnd)) SetFocus(_hwnd);
    }
    return;
  }
  // Keys read before the focus-out wait in the queue as messages: the loss
  // is heard behind them, so that a key typed just before the keyboard left
  // is in what a field ends its edit with.
  post_keyboard_left(true);
}

void X11Presenter::keyboard_back_on_click() {
  if (_top_level || _gone) return;
  // A window manager that focuses on click hands the keyboard to the host's
  // top-level before it lets the click through. A click into the window
  // that has the keyboard takes it back, as one into a window without it
  // does when that window sets the focus, so that an open field stays open
  // for the click that places its caret, a drag or a double click.
  const HWND focus = focus_window();
  if (!focus || top_window_of(focus) != _hwnd) return;
  ::Window now = None;
  int revert = 0;
  lib()->XGetInputFocus(_display, &now, &revert);
  if (owns_x_window(now)) return;
  _keyboard_before = now;
  trapped(_display, [&] { lib()->XSetInputFocus(_display, _window, RevertToParent, CurrentTime); });
}

bool X11Presenter::click_held_over_window() {
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned mask = 0;
  Bool same_screen = False;
  // The host may have destroyed our window with its own.
  if (!trapped(_display, [&] {
        same_screen = lib()->XQueryPointer(_display, _window, &root, &child, &root_x, &root_y, &x, &y, &mask);
      }) ||
      !same_screen)
    return false;
  // A button the manager's grab holds shows in no button state.
  if (!(mask & kClickButtons) && !_pointer_held_away) return false;
  const RECT r = client_rect_of(_hwnd);
  return x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
}

void X11Presenter::focus_check_waits_no_more() {
  if (std::exchange(_focus_check_waits, false)) post_keyboard_left(true);
}

void X11Presenter::post_keyboard_left(bool read_all_first) {
  if (auto queue = queue_of_thread(_thread)) {
    queue->post_input_call([self = weak_from_this(), read_all_first] {
      if (auto presenter = self.lock()) presenter->keyboard_left(read_all_first);
    });
  }
}

void X11Presenter::keyboard_left(bool read_all_first) {
  if (_gone || !_display) return;
  // The focus-out may come just before input that takes the keyboard back
  // (a click let through after a window manager focused the host): what the
  // server has sent by now is read first, and the focus asked of it behind
  // that input once it has been handled.
  if (read_all_first) {
    lib()->XSync(_display, False);
    if (lib()->XPending(_display)) {
      process_events();
      post_keyboard_left(false);
      return;
    }
  }
  // A button held down over this window while the keyboard went, or the
  // pointer grabbed away from over it, is a click the window manager holds
  // while it focuses the host's top-level: it comes through next. The check
  // waits for it, or for the button's release, the grab's end or the
  // pointer's next move where the manager kept the click for itself, and
  // asks the server again at each pump meanwhile (process_events).
  if (!_top_level && click_held_over_window()) {
    _focus_check_waits = true;
    return;
  }
  const HWND focus = focus_window();
  const bool focus_is_ours = focus && top_window_of(focus) == _hwnd;
  ::Window now = 0;
  int revert = 0;
  lib()->XGetInputFocus(_display, &now, &revert);
  if (_top_level) {
    // Focus moving to another window of this program is no loss (a top-level
    // one activates when its own FocusIn arrives); focus going elsewhere
    // leaves the program. What the user held ends with the focus: the
    // capture goes first.
    if (now != None && now != PointerRoot && presenter_of_x_window(now)) return;
    if (GetCapture()) cancel_capture();
    application_left();
    return;
  }
  // The keyboard left this editor's own windows (its window, its menus, its
  // boxes) for the host's, another program's or another editor's in this
  // process: our window that had it hears that it lost it, as on Windows
  // when the keyboard goes to any other window, so that a field open in it
  // ends its edit as the keyboard leaves, and the next keys are not its.
  if (owns_x_window(now)) return;
  if (focus_is_ours) SetFocus(nullptr);
}

void X11Presenter::handle_configure(const XEvent& e) {
  const XConfigureEvent& c = e.xconfigure;
  if (c.window != _window) {
    // A frame moved: ours went with it.
    reread_place(_configured.right - _configured.left, _configured.bottom - _configured.top);
    return;
  }
  // The server's own report places the window in its parent, which may be a
  // frame still on its way, and a manager's report may be older than what
  // the server has now: where the window is now on the screen is asked, and
  // a frame that moves later is heard (follow_frames).
  reread_place(c.width, c.height);
}

void X11Presenter::follow_pointer(::Window window, int x, int y, int x_root, int y_root, Bool same_screen) {
  if (!_top_level || window != _window || !same_screen) return;
  const LONG left = x_root - x, top = y_root - y;
  if (left == _configured.left && top == _configured.top) return;
  take_place(RECT{left, top, left + (_configured.right - _configured.left),
                  top + (_configured.bottom - _configured.top)});
}

void X11Presenter::follow_frames() {
  std::vector<::Window> now;
  trapped(_display, [&] {
    ::Window w = _window;
    for (int depth = 0; depth < 64; ++depth) {
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!lib()->XQueryTree(_display, w, &root, &parent, &children, &count)) break;
      if (children) lib()->XFree(children);
      if (!parent || parent == root) break;
      now.push_back(parent);
      w = parent;
    }
  });
  // Frames we left may be gone already.
  for (::Window old : _frames)
    if (std::find(now.begin(), now.end(), old) == now.end())
      trapped(_display, [&] { lib()->XSelectInput(_display, old, NoEventMask); });
  for (::Window frame : now)
    if (std::find(_frames.begin(), _frames.end(), frame) == _frames.end())
      trapped(_display, [&] { lib()->XSelectInput(_display, frame, StructureNotifyMask); });
  _frames = std::move(now);
}

bool X11Presenter::is_frame(::Window window) const {
  return std::find(_frames.begin(), _frames.end(), window) != _frames.end();
}

void X11Presenter::reread_place(int width, int height) {
  int x = 0, y = 0;
  ::Window child = 0;
  if (!trapped(_display, [&] { lib()->XTranslateCoordinates(_display, _window, _root, 0, 0, &x, &y, &child); }))
    return;
  take_place(RECT{x, y, x + width, y + height});
}

void X11Presenter::take_place(const RECT& now) {
  _configured = now;
  RECT record{};
  RECT insets{};
  with_window(_hwnd, [&](Window& w) {
    record = w.rect;
    insets = w.frame_insets;
  });
  if (now.left == record.left && now.top == record.top && now.right == record.right && now.bottom == record.bottom)
    return;
  // The window manager or the user moved or sized the window: the program
  // hears it as a move and a size, and the frame follows.
  SetWindowPos(_hwnd, nullptr, now.left - insets.left, now.top - insets.top,
               now.right - now.left + insets.left + insets.right, now.bottom - now.top + insets.top + insets.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace win32::user::x11p

namespace win32::user {

using x11::lib;
using x11::trapped;
using x11p::count_resources;
using x11p::X11Presenter;

namespace {
void pump_all() {
  for (auto& p : x11p::presenters_of_thread(GetCurrentThreadId())) p->process_events();
}
}  // namespace

std::shared_ptr<Presenter> make_x11_presenter(uintptr_t parent, HWND window, const RECT& rect) {
  if (!x11::lib() || parent > 0xFFFFFFFFu) return nullptr;
  Display* display = x11::open_display(nullptr);
  if (!display) return nullptr;
  XWindowAttributes attributes{};
  ::Window child = 0;
  const bool made = trapped(display, [&] {
    if (!lib()->XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes)) return;
    child = lib()->XCreateSimpleWindow(display, static_cast<::Window>(parent), rect.left, rect.top,
                                       static_cast<unsigned>(std::max<LONG>(rect.right - rect.left, 1)),
                                       static_cast<unsigned>(std::max<LONG>(rect.bottom - rect.top, 1)), 0, 0, 0);
    // Keys only once the editor takes the keyboard (hear_keys).
    lib()->XSelectInput(display, child, x11p::kWindowEventMask & ~x11p::kKeyEventMask);
    lib()->XMapWindow(display, child);
  });
  if (!made || !child) {
    x11::close_display(display);
    return nullptr;
  }
  count_resources(2);
  auto presenter = std::make_shared<X11Presenter>(display, child, window, false);
  presenter->embedded_in(static_cast<::Window>(parent));
  x11p::add_presenter(presenter);
  set_pump_hook(pump_all);
  // A plug-in's editor in a host's window copies and pastes with the other
  // programs on that display.
  x11p::start_clipboard_bridge_on_host_display();
  return presenter;
}

bool x11_top_screen_size(int* width, int* height) {
  Display* display = x11::open_display_for_top_windows();
  if (!display) return false;
  *width = DisplayWidth(display, DefaultScreen(display));
  *height = DisplayHeight(display, DefaultScreen(display));
  x11::close_display(display);
  return true;
}

std::shared_ptr<Presenter> make_x11_top_presenter(HWND window, const Window& record) {
  Display* display = x11::open_display_for_top_windows();
  if (!display) return nullptr;
  const RECT& r = record.rect;
  ::Window top = 0;
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // the frame is put at once; no flash of a background
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = x11p::kWindowEventMask;
  const bool made = trapped(display, [&] {
    top = lib()->XCreateWindow(display, DefaultRootWindow(display), r.left, r.top, x11p::extent(r.left, r.right),
                               x11p::extent(r.top, r.bottom), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    Atom close = lib()->XInternAtom(display, "WM_DELETE_WINDOW", False);
    lib()->XSetWMProtocols(display, top, &close, 1);
  });
  if (!made || !top) {
    x11::close_display(display);
    return nullptr;
  }
  count_resources(2);
  auto presenter = std::make_shared<X11Presenter>(display, top, window, true);
  presenter->prepare(record);
  x11p::add_presenter(presenter);
  set_pump_hook(pump_all);
  x11p::start_clipboard_bridge();
  return presenter;
}

}  // namespace win32::user

namespace win32::seams {

size_t x11_resource_count() {
  auto& r = win32::user::x11p::registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.resources;
}

}  // namespace win32::seams

namespace win32 {

unsigned long x11_window_of(HWND__* window) {
  HWND top = win32::user::top_window_of(window);
  if (!top) return 0;
  auto presenter = std::dynamic_pointer_cast<win32::user::x11p::X11Presenter>(win32::user::presenter_of(top));
  return presenter ? presenter->x_window_of(window) : 0;
}

}  // namespace win32
