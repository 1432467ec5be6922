// The X11 presenter: a top window embedded in a host's X window (the id a
// Linux host passes to effEditOpen) gets a child X window of that id on a
// display connection of its own. The frame buffer is put after each paint and
// on Expose; pointer, buttons, wheel and keys become the same messages as
// headless input, read when the window's thread pumps its messages; the mouse
// capture is a pointer grab; popup menus are override-redirect windows with a
// modal loop of their own.
#include <dlfcn.h>
#include <poll.h>

#include <X11/keysym.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"
#include "win32_testing_ui.h"
#include "x11_lib.h"

namespace win32::x11 {

const Lib* lib() {
  static const Lib* loaded = [] () -> const Lib* {
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    auto* l = new Lib;
    bool complete = true;
#define VELBRIN_X11_LOAD(name)                                                  \
  l->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));          \
  complete = complete && l->name != nullptr;
    VELBRIN_X11_FUNCTIONS(VELBRIN_X11_LOAD)
#undef VELBRIN_X11_LOAD
    if (!complete) {
      delete l;
      return nullptr;
    }
    return l;
  }();
  return loaded;
}

namespace detail {
namespace {
thread_local bool t_failed = false;
thread_local XErrorHandler t_previous = nullptr;
int on_error(Display*, XErrorEvent*) {
  t_failed = true;
  return 0;
}
}  // namespace

bool begin_trap(Display* display) {
  lib()->XSync(display, False);
  t_failed = false;
  t_previous = lib()->XSetErrorHandler(on_error);
  return true;
}

bool end_trap(Display* display) {
  lib()->XSync(display, False);
  // The handler is the process's, not the thread's: another thread may have
  // installed its own while this one trapped, and that one must stay.
  XErrorHandler current = lib()->XSetErrorHandler(t_previous);
  if (current != on_error) lib()->XSetErrorHandler(current);
  t_previous = nullptr;
  return !t_failed;
}
}  // namespace detail

}  // namespace win32::x11

namespace win32::user {
namespace {

using x11::lib;
using x11::trapped;

constexpr int kMenuItemHeight = win32test::kX11MenuItemHeight;
constexpr int kMenuSeparatorHeight = win32test::kX11MenuSeparatorHeight;
constexpr int kMenuPadding = win32test::kX11MenuPadding;
constexpr int kMenuFont = 14;
constexpr int kBoxFont = 14;
constexpr int kBoxMargin = 12;
constexpr int kBoxButtonWidth = 72;
constexpr int kBoxButtonHeight = 24;
constexpr int kBoxButtonGap = 8;
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask | FocusChangeMask;

class X11Presenter;

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<X11Presenter>> presenters;
  size_t resources = 0;  // windows and displays open
};

Registry& registry() {
  static Registry* r = new Registry;  // lives until exit
  return *r;
}

void count_resources(int delta) {
  std::lock_guard<std::mutex> lock(registry().mutex);
  registry().resources += delta;
}

class X11Presenter final : public Presenter, public std::enable_shared_from_this<X11Presenter> {
 public:
  X11Presenter(Display* display, ::Window window, HWND hwnd)
      : _display(display), _window(window), _hwnd(hwnd), _thread(GetCurrentThreadId()) {
    const int screen = DefaultScreen(display);
    _root = RootWindow(display, screen);
    _visual = DefaultVisual(display, screen);
    _depth = DefaultDepth(display, screen);
    _gc = lib()->XCreateGC(display, window, 0, nullptr);
  }

  DWORD thread() const { return _thread; }

  void present(FrameBuffer& frame, const RECT& area) override {
    if (_gone) return;
    if (GetCurrentThreadId() != _thread) {
      // Another thread (a render thread) drew the frame: the display
      // connection is this window's thread's, which puts it when it pumps.
      std::lock_guard<std::mutex> lock(_pending_mutex);
      _pending = _has_pending ? RECT{std::min(_pending.left, area.left), std::min(_pending.top, area.top),
                                     std::max(_pending.right, area.right), std::max(_pending.bottom, area.bottom)}
                              : area;
      _has_pending = true;
      return;
    }
    std::lock_guard<std::mutex> lock(frame.mutex());
    put(frame.pixels(), frame.width(), frame.height(), area, _window);
  }

  void resized(int width, int height) override {
    if (_gone) return;
    trapped(_display, [&] {
      lib()->XResizeWindow(_display, _window, static_cast<unsigned>(std::max(width, 1)),
                           static_cast<unsigned>(std::max(height, 1)));
    });
  }

  void destroyed() override {
    {
      std::lock_guard<std::mutex> lock(registry().mutex);
      auto& list = registry().presenters;
      list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; }), list.end());
    }
    if (!_display) return;
    trapped(_display, [&] {
      if (_grabbed) lib()->XUngrabPointer(_display, CurrentTime);
      if (!_gone) lib()->XDestroyWindow(_display, _window);
      if (_blank_cursor) lib()->XFreeCursor(_display, _blank_cursor);
      lib()->XFreeGC(_display, _gc);
    });
    _gone = true;
    lib()->XCloseDisplay(_display);
    _display = nullptr;
    count_resources(-2);
  }

  POINT screen_origin() override {
    int x = 0, y = 0;
    ::Window child;
    if (_gone) return POINT{0, 0};
    trapped(_display, [&] { lib()->XTranslateCoordinates(_display, _window, _root, 0, 0, &x, &y, &child); });
    return POINT{x, y};
  }

  void capture_changed(bool held) override {
    if (_gone) return;
    if (held) {
      _grabbed = lib()->XGrabPointer(_display, _window, False,
                                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    } else if (_grabbed) {
      lib()->XUngrabPointer(_display, CurrentTime);
      _grabbed = false;
    }
    lib()->XFlush(_display);
  }

  void cursor_visibility(bool shown) override {
    if (_gone) return;
    if (shown) {
      lib()->XUndefineCursor(_display, _window);
    } else {
      if (!_blank_cursor) {
        // An all-clear mask makes a cursor that shows nothing.
        static const char kZeros[8] = {};
        Pixmap blank = lib()->XCreateBitmapFromData(_display, _window, kZeros, 8, 8);
        XColor black{};
        _blank_cursor = lib()->XCreatePixmapCursor(_display, blank, blank, &black, &black, 0, 0);
        lib()->XFreePixmap(_display, blank);
      }
      lib()->XDefineCursor(_display, _window, _blank_cursor);
    }
    lib()->XFlush(_display);
  }

  bool warp_pointer(POINT screen) override {
    if (_gone) return false;
    lib()->XWarpPointer(_display, None, _root, 0, 0, 0, 0, screen.x, screen.y);
    lib()->XFlush(_display);
    return true;
  }

  void focus_changed(bool focused) override {
    if (_gone || !focused) return;
    trapped(_display, [&] { lib()->XSetInputFocus(_display, _window, RevertToParent, CurrentTime); });
  }

  bool track_menu(HMENU menu, POINT screen, UINT* chosen) override;
  bool message_box(const std::u16string& title, const std::u16string& text, const std::vector<BoxButton>& buttons,
                   int default_answer, int escape_answer, int* answer) override;
  bool ask_line(const std::u16string& title, std::u16string* text) override;

  // Reads the display's events (the window's thread, while it pumps).
  void process_events() {
    RECT pending{};
    {
      std::lock_guard<std::mutex> lock(_pending_mutex);
      std::swap(pending, _pending);
      if (!std::exchange(_has_pending, false)) pending = RECT{};
    }
    if (pending.right > pending.left && pending.bottom > pending.top) mark_presented(_hwnd, &pending);
    while (_display && !_gone && lib()->XPending(_display)) {
      XEvent e;
      lib()->XNextEvent(_display, &e);
      handle(e);
    }
  }

 private:
  void put(const uint32_t* pixels, int width, int height, const RECT& area, ::Window target) {
    if (_depth != 24 && _depth != 32) return;
    XImage* image = lib()->XCreateImage(_display, _visual, static_cast<unsigned>(_depth), ZPixmap, 0,
                                        reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image) return;
    trapped(_display, [&] {
      lib()->XPutImage(_display, target, _gc, image, area.left, area.top, area.left, area.top,
                       static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top));
    });
    image->data = nullptr;  // the pixels are not the image's to free
    XDestroyImage(image);
  }

  void handle(const XEvent& e) {
    switch (e.type) {
      case Expose: {
        RECT area{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
        mark_presented(_hwnd, &area);
        break;
      }
      case MotionNotify: inject_pointer_move(POINT{e.xmotion.x_root, e.xmotion.y_root}); break;
      case ButtonPress:
      case ButtonRelease: {
        const bool down = e.type == ButtonPress;
        note_cursor_position(POINT{e.xbutton.x_root, e.xbutton.y_root});
        switch (e.xbutton.button) {
          case Button1: inject_button(0, down); break;
          case Button2: inject_button(2, down); break;
          case Button3: inject_button(1, down); break;
          case Button4:
            if (down) inject_wheel(WHEEL_DELTA);
            break;
          case Button5:
            if (down) inject_wheel(-WHEEL_DELTA);
            break;
          default: break;
        }
        break;
      }
      case KeyPress: {
        char text[8] = {};
        KeySym sym = 0;
        XKeyEvent key = e.xkey;
        int n = lib()->XLookupString(&key, text, sizeof text, &sym, nullptr);
        switch (sym) {
          case XK_Return:
          case XK_KP_Enter: inject_key(VK_RETURN, 0); break;
          case XK_Escape: inject_key(VK_ESCAPE, 0); break;
          case XK_BackSpace: inject_key(VK_BACK, 0); break;
          case XK_Tab: inject_key(VK_TAB, 0); break;
          case XK_Left: inject_key(VK_LEFT, 0); break;
          case XK_Right: inject_key(VK_RIGHT, 0); break;
          case XK_Home: inject_key(VK_HOME, 0); break;
          case XK_End: inject_key(VK_END, 0); break;
          case XK_Delete: inject_key(VK_DELETE, 0); break;
          default:
            // Latin-1 characters as typed.
            if (n == 1 && static_cast<unsigned char>(text[0]) >= 0x20)
              inject_key(0, static_cast<char16_t>(static_cast<unsigned char>(text[0])));
            break;
        }
        break;
      }
      case DestroyNotify:
        if (e.xdestroywindow.window == _window) {
          // The host destroyed its window and ours with it.
          _gone = true;
          if (IsWindow(_hwnd)) DestroyWindow(_hwnd);
        }
        break;
      default: break;
    }
  }

  Display* _display;
  ::Window _window;
  ::Window _root = 0;
  Visual* _visual = nullptr;
  int _depth = 0;
  GC _gc = nullptr;
  Cursor _blank_cursor = 0;
  const HWND _hwnd;
  const DWORD _thread;
  bool _gone = false;
  bool _grabbed = false;
  std::mutex _pending_mutex;
  RECT _pending{};  // drawn by another thread, not yet put
  bool _has_pending = false;
};

// A popup menu on the presenter's display, items one under another
// (submenus listed indented under their title).
struct MenuLine {
  std::string text;
  uint32_t id = 0;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  int indent = 0;
  int top = 0;
  int height = 0;
};

void flatten(const std::vector<win32test::MenuEntry>& entries, int indent, std::vector<MenuLine>& lines) {
  for (const auto& e : entries) {
    MenuLine line;
    line.text = e.text;
    line.id = e.children.empty() ? e.id : 0;
    line.separator = e.separator;
    line.grayed = e.grayed || !e.children.empty();
    line.checked = e.checked;
    line.indent = indent;
    lines.push_back(line);
    if (!e.children.empty()) flatten(e.children, indent + 1, lines);
  }
}

bool X11Presenter::track_menu(HMENU menu, POINT screen, UINT* chosen) {
  if (_gone) return false;
  std::vector<MenuLine> lines;
  flatten(menu_entries(menu), 0, lines);
  int width = 40, height = kMenuPadding;
  for (MenuLine& line : lines) {
    line.top = height;
    line.height = line.separator ? kMenuSeparatorHeight : kMenuItemHeight;
    height += line.height;
    std::u16string text = utf8_to_utf16(line.text);
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    width = std::max(width, gdi::text_width(text, kMenuFont) + 24 + line.indent * 12);
  }
  height += kMenuPadding;
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  ::Window popup = 0;
  if (!trapped(_display, [&] {
        popup = lib()->XCreateWindow(_display, _root, screen.x, screen.y, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWEventMask, &attributes);
        lib()->XMapRaised(_display, popup);
      }))
    return false;
  count_resources(1);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  int hover = -1;
  auto draw = [&] {
    gdi::Surface surface{pixels.data(), width, height, width};
    gdi::Region all = gdi::Region::of(RECT{0, 0, width, height});
    std::fill(pixels.begin(), pixels.end(), gdi::pixel_of(GetSysColor(COLOR_BTNFACE)));
    for (size_t i = 0; i < lines.size(); ++i) {
      const MenuLine& line = lines[i];
      if (line.separator) {
        for (int x = 2; x < width - 2; ++x) pixels[static_cast<size_t>(line.top + 3) * width + x] = 0xA0A0A0;
        continue;
      }
      uint32_t ink = line.grayed ? gdi::pixel_of(GetSysColor(COLOR_GRAYTEXT)) : 0;
      if (static_cast<int>(i) == hover && !line.grayed) {
        for (int y = line.top; y < line.top + line.height; ++y)
          std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width, gdi::pixel_of(GetSysColor(COLOR_HIGHLIGHT)));
        ink = 0xFFFFFF;
      }
      std::u16string text = utf8_to_utf16(line.text);
      text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
      if (line.checked) gdi::draw_text(surface, all, 4, line.top + 2, u"*", kMenuFont, ink);
      gdi::draw_text(surface, all, 16 + line.indent * 12, line.top + 2, text, kMenuFont, ink);
    }
    put(pixels.data(), width, height, RECT{0, 0, width, height}, popup);
    lib()->XFlush(_display);
  };
  auto line_at = [&](int y) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (y >= lines[i].top && y < lines[i].top + lines[i].height) return static_cast<int>(i);
    return -1;
  };
  lib()->XGrabPointer(_display, popup, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                      GrabModeAsync, None, None, CurrentTime);
  draw();
  *chosen = 0;
  bool pressed_inside = false;
  for (bool done = false; !done;) {
    if (!lib()->XPending(_display)) {
      pollfd fd{ConnectionNumber(_display), POLLIN, 0};
      poll(&fd, 1, 50);
      continue;
    }
    XEvent e;
    lib()->XNextEvent(_display, &e);
    if (e.xany.window != popup) {
      if (e.type == Expose) handle(e);  // the editor stays painted below
      continue;
    }
    switch (e.type) {
      case Expose: draw(); break;
      case MotionNotify: {
        int now = (e.xmotion.x >= 0 && e.xmotion.x < width) ? line_at(e.xmotion.y) : -1;
        if (now != hover) {
          hover = now;
          draw();
        }
        break;
      }
      case ButtonPress: {
        const bool inside = e.xbutton.x >= 0 && e.xbutton.x < width && e.xbutton.y >= 0 && e.xbutton.y < height;
        pressed_inside = inside;
        if (!inside) done = true;  // a press outside dismisses the menu
        break;
      }
      case ButtonRelease: {
        if (!pressed_inside) break;
        int line = line_at(e.xbutton.y);
        if (e.xbutton.x >= 0 && e.xbutton.x < width && line >= 0 && !lines[line].separator && !lines[line].grayed) {
          *chosen = lines[line].id;
          done = true;
        }
        break;
      }
      case KeyPress: {
        KeySym sym = 0;
        char text[8];
        XKeyEvent key = e.xkey;
        lib()->XLookupString(&key, text, sizeof text, &sym, nullptr);
        if (sym == XK_Escape) done = true;
        break;
      }
      default: break;
    }
  }
  trapped(_display, [&] {
    lib()->XUngrabPointer(_display, CurrentTime);
    lib()->XDestroyWindow(_display, popup);
  });
  count_resources(-1);
  if (_grabbed) capture_changed(true);
  return true;
}

// A message box on the presenter's display: the text's lines, then the
// buttons in a row at the bottom right, the default one framed. Enter
// presses the default, Escape gives the escape answer, a click a button.
bool X11Presenter::message_box(const std::u16string& title, const std::u16string& text,
                               const std::vector<BoxButton>& buttons, int default_answer, int escape_answer,
                               int* answer) {
  if (_gone || buttons.empty()) return false;
  std::vector<std::u16string> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    lines.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  const int line_height = kBoxFont + 4;
  int width = 120;
  for (const auto& line : lines) width = std::max(width, gdi::text_width(line, kBoxFont) + 2 * kBoxMargin);
  const int row_width = int(buttons.size()) * (kBoxButtonWidth + kBoxButtonGap) - kBoxButtonGap + 2 * kBoxMargin;
  width = std::max(width, row_width);
  const int text_height = int(lines.size()) * line_height;
  const int height = kBoxMargin + text_height + kBoxMargin + kBoxButtonHeight + kBoxMargin;
  // Over the middle of the window it belongs to.
  const POINT origin = screen_origin();
  const int x = std::max(0, int(origin.x) + 150 - width / 2);
  const int y = std::max(0, int(origin.y) + 60);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
  ::Window box = 0;
  if (!trapped(_display, [&] {
        box = lib()->XCreateWindow(_display, _root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                   1, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask,
                                   &attributes);
        const std::string name = utf16_to_utf8(title);
        lib()->XStoreName(_display, box, name.c_str());
        lib()->XMapRaised(_display, box);
      }))
    return false;
  count_resources(1);
  auto button_rect = [&](size_t i) {
    const int right = width - kBoxMargin - int(buttons.size() - 1 - i) * (kBoxButtonWidth + kBoxButtonGap);
    return RECT{right - kBoxButtonWidth, height - kBoxMargin - kBoxButtonHeight, right, height - kBoxMargin};
  };
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  auto draw = [&] {
    gdi::Surface surface{pixels.data(), width, height, width};
    gdi::Region all = gdi::Region::of(RECT{0, 0, width, height});
    std::fill(pixels.begin(), pixels.end(), gdi::pixel_of(GetSysColor(COLOR_BTNFACE)));
    for (size_t i = 0; i < lines.size(); ++i) {
      gdi::draw_text(surface, all, kBoxMargin, kBoxMargin + int(i) * line_height, lines[i], kBoxFont, 0);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
      const RECT r = button_rect(i);
      const int frame = buttons[i].answer == default_answer ? 2 : 1;
      for (int py = r.top; py < r.bottom; ++py) {
        for (int px = r.left; px < r.right; ++px) {
          const bool edge = px < r.left + frame || px >= r.right - frame || py < r.top + frame || py >= r.bottom - frame;
          pixels[static_cast<size_t>(py) * width + px] = edge ? 0x404040 : 0xFFFFFF;
        }
      }
      const int label_x = int(r.left) + (kBoxButtonWidth - gdi::text_width(buttons[i].label, kBoxFont)) / 2;
      gdi::draw_text(surface, all, label_x, int(r.top) + (kBoxButtonHeight - kBoxFont) / 2 - 1, buttons[i].label,
                     kBoxFont, 0);
    }
    put(pixels.data(), width, height, RECT{0, 0, width, height}, box);
    lib()->XFlush(_display);
  };
  trapped(_display, [&] {
    lib()->XGrabKeyboard(_display, box, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    lib()->XGrabPointer(_display, box, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None,
                        None, CurrentTime);
  });
  draw();
  *answer = escape_answer;
  int pressed = -1;
  for (bool done = false; !done;) {
    if (!lib()->XPending(_display)) {
      pollfd fd{ConnectionNumber(_display), POLLIN, 0};
      poll(&fd, 1, 50);
      continue;
    }
    XEvent e;
    lib()->XNextEvent(_display, &e);
    if (e.xany.window != box) {
      if (e.type == Expose) handle(e);  // the editor stays painted below
      continue;
    }
    switch (e.type) {
      case Expose: draw(); break;
      case ButtonPress:
      case ButtonRelease: {
        int hit = -1;
        for (size_t i = 0; i < buttons.size(); ++i) {
          const RECT r = button_rect(i);
          if (e.xbutton.x >= r.left && e.xbutton.x < r.right && e.xbutton.y >= r.top && e.xbutton.y < r.bottom)
            hit = int(i);
        }
        if (e.type == ButtonPress) {
          pressed = hit;
        } else if (hit >= 0 && hit == pressed) {
          *answer = buttons[size_t(hit)].answer;
          done = true;
        }
        break;
      }
      case KeyPress: {
        KeySym sym = 0;
        char typed[8];
        XKeyEvent key = e.xkey;
        lib()->XLookupString(&key, typed, sizeof typed, &sym, nullptr);
        if (sym == XK_Return || sym == XK_KP_Enter) {
          *answer = default_answer;
          done = true;
        } else if (sym == XK_Escape) {
          *answer = escape_answer;
          done = true;
        }
        break;
      }
      default: break;
    }
  }
  trapped(_display, [&] {
    lib()->XUngrabKeyboard(_display, CurrentTime);
    lib()->XUngrabPointer(_display, CurrentTime);
    lib()->XDestroyWindow(_display, box);
  });
  lib()->XFlush(_display);
  count_resources(-1);
  if (_grabbed) capture_changed(true);
  return true;
}

// The one-line dialog: the title, the line being typed with a caret, and
// the keys Enter (take it), Escape (cancel) and Backspace.
bool X11Presenter::ask_line(const std::u16string& title, std::u16string* text) {
  if (_gone) return false;
  const int width = 420;
  const int height = kBoxMargin + kBoxFont + 8 + kBoxMargin + kBoxFont + 10 + kBoxMargin;
  const POINT origin = screen_origin();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ExposureMask | KeyPressMask;
  ::Window box = 0;
  if (!trapped(_display, [&] {
        box = lib()->XCreateWindow(_display, _root, std::max(0, int(origin.x)), std::max(0, int(origin.y) + 60),
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 1, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        const std::string name = utf16_to_utf8(title);
        lib()->XStoreName(_display, box, name.c_str());
        lib()->XMapRaised(_display, box);
      }))
    return false;
  count_resources(1);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  std::u16string line = *text;
  auto draw = [&] {
    gdi::Surface surface{pixels.data(), width, height, width};
    gdi::Region all = gdi::Region::of(RECT{0, 0, width, height});
    std::fill(pixels.begin(), pixels.end(), gdi::pixel_of(GetSysColor(COLOR_BTNFACE)));
    gdi::draw_text(surface, all, kBoxMargin, kBoxMargin, title, kBoxFont, 0);
    const int top = kBoxMargin + kBoxFont + 8;
    for (int py = top; py < top + kBoxFont + 10; ++py)
      for (int px = kBoxMargin; px < width - kBoxMargin; ++px)
        pixels[static_cast<size_t>(py) * width + px] =
            (py == top || py == top + kBoxFont + 9 || px == kBoxMargin || px == width - kBoxMargin - 1) ? 0x404040
                                                                                                         : 0xFFFFFF;
    // The end of a long line stays in sight.
    std::u16string shown = line + u"|";
    while (shown.size() > 1 && gdi::text_width(shown, kBoxFont) > width - 2 * kBoxMargin - 8) shown.erase(0, 1);
    gdi::draw_text(surface, all, kBoxMargin + 4, top + 4, shown, kBoxFont, 0);
    put(pixels.data(), width, height, RECT{0, 0, width, height}, box);
    lib()->XFlush(_display);
  };
  trapped(_display, [&] { lib()->XGrabKeyboard(_display, box, True, GrabModeAsync, GrabModeAsync, CurrentTime); });
  draw();
  bool taken = false;
  for (bool done = false; !done;) {
    if (!lib()->XPending(_display)) {
      pollfd fd{ConnectionNumber(_display), POLLIN, 0};
      poll(&fd, 1, 50);
      continue;
    }
    XEvent e;
    lib()->XNextEvent(_display, &e);
    if (e.xany.window != box) {
      if (e.type == Expose) handle(e);
      continue;
    }
    if (e.type == Expose) {
      draw();
    } else if (e.type == KeyPress) {
      KeySym sym = 0;
      char typed[8] = {};
      XKeyEvent key = e.xkey;
      const int n = lib()->XLookupString(&key, typed, sizeof typed - 1, &sym, nullptr);
      if (sym == XK_Return || sym == XK_KP_Enter) {
        taken = true;
        done = true;
      } else if (sym == XK_Escape) {
        done = true;
      } else if (sym == XK_BackSpace) {
        if (!line.empty()) line.pop_back();
        draw();
      } else if (n == 1 && static_cast<unsigned char>(typed[0]) >= 0x20 && static_cast<unsigned char>(typed[0]) < 0x7F) {
        line += static_cast<char16_t>(typed[0]);
        draw();
      }
    }
  }
  trapped(_display, [&] {
    lib()->XUngrabKeyboard(_display, CurrentTime);
    lib()->XDestroyWindow(_display, box);
  });
  lib()->XFlush(_display);
  count_resources(-1);
  if (taken) *text = line;
  return taken;
}

void pump_presenters() {
  const DWORD thread = GetCurrentThreadId();
  std::vector<std::shared_ptr<X11Presenter>> mine;
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (auto& p : registry().presenters)
      if (p->thread() == thread) mine.push_back(p);
  }
  for (auto& p : mine) p->process_events();
}

}  // namespace

std::shared_ptr<Presenter> make_x11_presenter(uintptr_t parent, HWND window, const RECT& rect) {
  if (!x11::lib() || parent > 0xFFFFFFFFu) return nullptr;
  Display* display = lib()->XOpenDisplay(nullptr);
  if (!display) return nullptr;
  XWindowAttributes attributes{};
  ::Window child = 0;
  const bool made = trapped(display, [&] {
    if (!lib()->XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes)) return;
    child = lib()->XCreateSimpleWindow(display, static_cast<::Window>(parent), rect.left, rect.top,
                                       static_cast<unsigned>(std::max<LONG>(rect.right - rect.left, 1)),
                                       static_cast<unsigned>(std::max<LONG>(rect.bottom - rect.top, 1)), 0, 0, 0);
    lib()->XSelectInput(display, child, kEventMask);
    lib()->XMapWindow(display, child);
  });
  if (!made || !child) {
    lib()->XCloseDisplay(display);
    return nullptr;
  }
  count_resources(2);
  auto presenter = std::make_shared<X11Presenter>(display, child, window);
  {
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().presenters.push_back(presenter);
  }
  set_pump_hook(pump_presenters);
  return presenter;
}

}  // namespace win32::user

namespace win32test {

size_t x11_resource_count() {
  auto& r = win32::user::registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.resources;
}

}  // namespace win32test
