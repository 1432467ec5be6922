// The X11 presenter's modal windows: popup menus, message boxes and the
// one-line text dialog, each an override-redirect window with a modal loop
// of its own on the presenter's connection.
#include <poll.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "stand_in.h"
#include "win32_testing_ui.h"
#include "x11_presenter.h"

namespace win32::user::x11p {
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

}  // namespace

::Window X11Presenter::open_modal(int x, int y, int width, int height, unsigned border, long event_mask,
                                  const std::u16string* title) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = event_mask;
  ::Window modal = 0;
  if (!trapped(_display, [&] {
        modal = lib()->XCreateWindow(_display, _root, x, y, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), border, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        if (title) {
          const std::string name = utf16_to_utf8(*title);
          lib()->XStoreName(_display, modal, name.c_str());
        }
        lib()->XMapRaised(_display, modal);
      }))
    return 0;
  count_resources(1);
  return modal;
}

XEvent X11Presenter::next_modal_event(::Window modal) {
  for (;;) {
    if (!lib()->XPending(_display)) {
      pollfd fd{ConnectionNumber(_display), POLLIN, 0};
      poll(&fd, 1, 50);
      continue;
    }
    XEvent e;
    lib()->XNextEvent(_display, &e);
    if (e.xany.window == modal) return e;
    if (e.type == Expose) handle(e);  // the window below stays painted
  }
}

void X11Presenter::close_modal(::Window modal, bool grabbed_keyboard, bool grabbed_pointer) {
  trapped(_display, [&] {
    if (grabbed_keyboard) lib()->XUngrabKeyboard(_display, CurrentTime);
    if (grabbed_pointer) lib()->XUngrabPointer(_display, CurrentTime);
    lib()->XDestroyWindow(_display, modal);
  });
  lib()->XFlush(_display);
  count_resources(-1);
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
  const ::Window popup =
      open_modal(screen.x, screen.y, width, height, 0,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask, nullptr);
  if (!popup) return false;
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
    const XEvent e = next_modal_event(popup);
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
  close_modal(popup, false, true);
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
  const ::Window box =
      open_modal(x, y, width, height, 1, ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask, &title);
  if (!box) return false;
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
    const XEvent e = next_modal_event(box);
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
  close_modal(box, true, true);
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
  const ::Window box = open_modal(std::max(0, int(origin.x)), std::max(0, int(origin.y) + 60), width, height, 1,
                                 ExposureMask | KeyPressMask, &title);
  if (!box) return false;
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
    const XEvent e = next_modal_event(box);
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
  close_modal(box, true, false);
  if (taken) *text = line;
  return taken;
}

}  // namespace win32::user::x11p
