// The X11 presenter's modal windows: popup menus, message boxes and the
// one-line text dialog, each an override-redirect window with a modal loop
// of its own on the presenter's connection.
#include <poll.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "stand_in.h"
#include "win32/menu_entries.h"
#include "x11_presenter.h"
#include "x11_text.h"

namespace win32::user::x11p {
namespace {

using x11::lib;
using x11::trapped;

constexpr int kMenuItemHeight = win32::kX11MenuItemHeight;
constexpr int kMenuSeparatorHeight = win32::kX11MenuSeparatorHeight;
constexpr int kMenuPadding = win32::kX11MenuPadding;
constexpr int kMenuFont = 14;
constexpr int kSubmenuOverlap = 2;  // a submenu covers its menu's edge by this much
constexpr int kBoxFont = 14;
constexpr int kBoxMargin = 12;
constexpr int kBoxButtonWidth = 72;
constexpr int kBoxButtonHeight = 24;
constexpr int kBoxButtonGap = 8;

// One popup of a menu on the presenter's display: its items one under
// another; an item with a submenu opens it beside itself when the pointer
// rests on it.
struct MenuLine {
  std::u16string text;  // as shown
  uint32_t id = 0;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  const std::vector<win32::MenuEntry>* submenu = nullptr;
  int top = 0;
  int height = 0;
};

struct MenuLevel {
  ::Window window = 0;
  std::vector<MenuLine> lines;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int hover = -1;
  std::vector<uint32_t> pixels;
};

// A caption as a menu shows it: "&&" is one ampersand, a single one marks
// the next letter (drawn without a mark here).
std::u16string shown_caption(const std::string& text) {
  const std::u16string raw = utf8_to_utf16(text);
  std::u16string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'&') {
      if (i + 1 < raw.size() && raw[i + 1] == u'&') ++i;
      else continue;
    }
    out += raw[i];
  }
  return out;
}

// Where a window of that outer size lies wholly inside the area, as near to
// `wanted` as it can: moved back across the right and bottom edges first,
// then across the left and top ones, so that one larger than the area shows
// from its top left.
POINT kept_inside(POINT wanted, int width, int height, const RECT& area) {
  POINT p = wanted;
  p.x = std::max(std::min(p.x, area.right - width), area.left);
  p.y = std::max(std::min(p.y, area.bottom - height), area.top);
  return p;
}

// A menu opens with its top left corner at the point; without room after
// the point it lies before it, as a menu near the screen's edge does on
// Windows, and with room on neither side it is moved inside.
POINT menu_origin(POINT at, int width, int height, const RECT& area) {
  POINT p = at;
  if (p.x + width > area.right && p.x - width >= area.left) p.x -= width;
  if (p.y + height > area.bottom && p.y - height >= area.top) p.y -= height;
  return kept_inside(p, width, height, area);
}

void lay_out(const std::vector<win32::MenuEntry>& entries, MenuLevel& level) {
  int width = 40, height = kMenuPadding;
  for (const auto& e : entries) {
    MenuLine line;
    line.text = shown_caption(e.text);
    line.id = e.children.empty() ? e.id : 0;
    line.separator = e.separator;
    line.grayed = e.grayed;
    line.checked = e.checked;
    if (!e.children.empty()) line.submenu = &e.children;
    line.top = height;
    line.height = line.separator ? kMenuSeparatorHeight : kMenuItemHeight;
    height += line.height;
    width = std::max(width, display_text_width(line.text, kMenuFont) + 40);
    level.lines.push_back(std::move(line));
  }
  level.width = width;
  level.height = height + kMenuPadding;
}

// The text a key types into the one-line dialog in any locale of the
// process (a host's; C where LANG is unset): XLookupString's bytes are in
// the locale's character set, while Xutf8LookupString through the input
// context, as for the editor's keys, speaks UTF-8 in every one. Without a
// context, the key's symbol where it is a character's (Latin-1's codes, or
// Unicode's plus 0x01000000).
std::u16string typed_text(XIC ic, XKeyEvent& key, KeySym* sym) {
  char buffer[64];
  if (ic) {
    Status status = 0;
    const int n = lib()->Xutf8LookupString(ic, &key, buffer, sizeof buffer - 1, sym, &status);
    if ((status != XLookupChars && status != XLookupBoth) || n <= 0) return {};
    return utf8_to_utf16(std::string_view(buffer, size_t(n)));
  }
  lib()->XLookupString(&key, buffer, sizeof buffer - 1, sym, nullptr);
  char32_t c = 0;
  if ((*sym >= 0x20 && *sym < 0x7F) || (*sym >= 0xA0 && *sym <= 0xFF)) c = char32_t(*sym);
  else if ((*sym & 0xFF000000) == 0x01000000 && (*sym & 0xFFFFFF) <= 0x10FFFF) c = char32_t(*sym & 0xFFFFFF);
  if (c == 0) return {};
  if (c < 0x10000) return std::u16string(1, char16_t(c));
  return {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

}  // namespace

RECT X11Presenter::screen_area() {
  const int screen = DefaultScreen(_display);
  return RECT{0, 0, DisplayWidth(_display, screen), DisplayHeight(_display, screen)};
}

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
  std::lock_guard<std::mutex> lock(_render_mutex);
  _modals.push_back(modal);
  return modal;
}

XEvent X11Presenter::next_modal_event(::Window modal) {
  return next_modal_event([modal](::Window w) { return w == modal; });
}

XEvent X11Presenter::next_modal_event(const std::function<bool(::Window)>& is_modal) {
  for (;;) {
    if (!lib()->XPending(_display)) {
      pollfd fd{ConnectionNumber(_display), POLLIN, 0};
      poll(&fd, 1, 50);
      continue;
    }
    XEvent e;
    lib()->XNextEvent(_display, &e);
    if (is_modal(e.xany.window)) return e;
    // The window below stays painted, and its place on the screen known.
    if (e.type == Expose || e.type == ConfigureNotify || e.type == ReparentNotify) handle(e);
  }
}

bool X11Presenter::take_keyboard(::Window modal) {
  // Every key to the modal window wherever the pointer is: with the owner's
  // events on, keys over the editor's own window would go there instead. The
  // grab waits for the window to show, so it is tried again for a while.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int status = GrabNotViewable;
    trapped(_display, [&] {
      status = lib()->XGrabKeyboard(_display, modal, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    });
    if (status == GrabSuccess) return true;
    usleep(10000);
  }
  return false;
}

void X11Presenter::close_modal(::Window modal, bool grabbed_keyboard, bool grabbed_pointer) {
  {
    std::lock_guard<std::mutex> lock(_render_mutex);
    _modals.erase(std::remove(_modals.begin(), _modals.end(), modal), _modals.end());
  }
  trapped(_display, [&] {
    if (grabbed_keyboard) lib()->XUngrabKeyboard(_display, CurrentTime);
    if (grabbed_pointer) lib()->XUngrabPointer(_display, CurrentTime);
    lib()->XDestroyWindow(_display, modal);
  });
  lib()->XFlush(_display);
  count_resources(-1);
}

bool X11Presenter::track_menu(HMENU menu, POINT at, UINT* chosen) {
  if (_gone) return false;
  const std::vector<win32::MenuEntry> entries = menu_entries(menu);
  const long mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
  std::vector<MenuLevel> levels;
  const auto draw = [&](MenuLevel& level) {
    const int width = level.width, height = level.height;
    gdi::Surface surface{level.pixels.data(), width, height, width};
    std::fill(level.pixels.begin(), level.pixels.end(), gdi::pixel_of(GetSysColor(COLOR_BTNFACE)));
    for (size_t i = 0; i < level.lines.size(); ++i) {
      const MenuLine& line = level.lines[i];
      if (line.separator) {
        for (int x = 2; x < width - 2; ++x) level.pixels[static_cast<size_t>(line.top + 3) * width + x] = 0xA0A0A0;
        continue;
      }
      uint32_t ink = line.grayed ? gdi::pixel_of(GetSysColor(COLOR_GRAYTEXT)) : 0;
      if (static_cast<int>(i) == level.hover && !line.grayed) {
        for (int y = line.top; y < line.top + line.height; ++y)
          std::fill_n(level.pixels.begin() + static_cast<ptrdiff_t>(y) * width, width,
                      gdi::pixel_of(GetSysColor(COLOR_HIGHLIGHT)));
        ink = 0xFFFFFF;
      }
      const int text_top = line.top + (line.height - kMenuFont) / 2;
      if (line.checked) draw_display_text(surface, 4, text_top, u"\u2713", kMenuFont, ink);
      draw_display_text(surface, 18, text_top, line.text, kMenuFont, ink);
      if (line.submenu) draw_display_text(surface, width - 14, text_top, u"\u25B8", kMenuFont, ink);
    }
    put(level.pixels.data(), width, height, RECT{0, 0, width, height}, level.window);
    lib()->XFlush(_display);
  };
  const RECT screen = screen_area();
  // Each level is laid out, then placed by `place` (given its size) before it maps.
  const auto open_level = [&](const std::vector<win32::MenuEntry>& items,
                              const std::function<POINT(int width, int height)>& place) {
    MenuLevel level;
    lay_out(items, level);
    const POINT at = place(level.width, level.height);
    level.x = at.x;
    level.y = at.y;
    level.pixels.assign(static_cast<size_t>(level.width) * level.height, 0);
    level.window = open_modal(level.x, level.y, level.width, level.height, 0, mask, nullptr);
    if (!level.window) return false;
    levels.push_back(std::move(level));
    draw(levels.back());
    return true;
  };
  const auto close_from = [&](size_t depth) {
    while (levels.size() > depth) {
      close_modal(levels.back().window, false, false);
      levels.pop_back();
    }
  };
  // The level and line under a root point; -1 for none.
  const auto hit = [&](int root_x, int root_y, int* line_index) {
    for (int d = static_cast<int>(levels.size()) - 1; d >= 0; --d) {
      const MenuLevel& level = levels[size_t(d)];
      const int x = root_x - level.x, y = root_y - level.y;
      if (x < 0 || x >= level.width || y < 0 || y >= level.height) continue;
      *line_index = -1;
      for (size_t i = 0; i < level.lines.size(); ++i)
        if (y >= level.lines[i].top && y < level.lines[i].top + level.lines[i].height) *line_index = int(i);
      return d;
    }
    return -1;
  };
  if (!open_level(entries, [&](int width, int height) { return menu_origin(at, width, height, screen); }))
    return false;
  // Every event to the first popup (positions are read from the root), even
  // over the editor's own window, whose events would otherwise go to it.
  trapped(_display, [&] {
    lib()->XGrabPointer(_display, levels.front().window, False,
                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                        None, CurrentTime);
  });
  take_keyboard(levels.front().window);
  *chosen = 0;
  bool pressed_inside = false;
  for (bool done = false; !done;) {
    const XEvent e = next_modal_event([&](::Window w) {
      for (const MenuLevel& level : levels)
        if (level.window == w) return true;
      return false;
    });
    // Positions as the root sees them: events come to whichever popup is under the pointer.
    int root_x = 0, root_y = 0;
    if (e.type == MotionNotify) {
      root_x = e.xmotion.x_root;
      root_y = e.xmotion.y_root;
    } else if (e.type == ButtonPress || e.type == ButtonRelease) {
      root_x = e.xbutton.x_root;
      root_y = e.xbutton.y_root;
    }
    switch (e.type) {
      case Expose:
        for (MenuLevel& level : levels)
          if (level.window == e.xexpose.window) draw(level);
        break;
      case MotionNotify: {
        int line = -1;
        const int depth = hit(root_x, root_y, &line);
        if (depth < 0) break;  // submenus stay open while the pointer is away
        MenuLevel& level = levels[size_t(depth)];
        if (line >= 0 && (level.lines[size_t(line)].separator || level.lines[size_t(line)].grayed)) line = -1;
        if (line == level.hover) break;
        level.hover = line;
        close_from(size_t(depth) + 1);
        draw(levels[size_t(depth)]);
        const MenuLine* over = line >= 0 ? &levels[size_t(depth)].lines[size_t(line)] : nullptr;
        if (over && over->submenu) {
          // Level with its item, right of its menu, or left of it where the
          // screen has no room on the right.
          // The placement takes the parent's place as values: the new level
          // joins `levels`, which may move the parent.
          const MenuLevel& parent = levels[size_t(depth)];
          const POINT beside{parent.x + parent.width - kSubmenuOverlap, parent.y + over->top - kMenuPadding};
          const LONG left_of_parent = parent.x + kSubmenuOverlap;
          open_level(*over->submenu, [beside, left_of_parent, screen](int width, int height) {
            POINT p = beside;
            if (p.x + width > screen.right) p.x = left_of_parent - width;
            return kept_inside(p, width, height, screen);
          });
        }
        break;
      }
      case ButtonPress: {
        int line = -1;
        pressed_inside = hit(root_x, root_y, &line) >= 0;
        if (!pressed_inside) done = true;  // a press outside dismisses the menu
        break;
      }
      case ButtonRelease: {
        if (!pressed_inside) break;
        int line = -1;
        const int depth = hit(root_x, root_y, &line);
        if (depth < 0 || line < 0) break;
        const MenuLine& item = levels[size_t(depth)].lines[size_t(line)];
        if (!item.separator && !item.grayed && !item.submenu) {
          *chosen = item.id;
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
  close_from(1);
  close_modal(levels.front().window, true, true);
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
  for (const auto& line : lines) width = std::max(width, display_text_width(line, kBoxFont) + 2 * kBoxMargin);
  const int row_width = int(buttons.size()) * (kBoxButtonWidth + kBoxButtonGap) - kBoxButtonGap + 2 * kBoxMargin;
  width = std::max(width, row_width);
  const int text_height = int(lines.size()) * line_height;
  const int height = kBoxMargin + text_height + kBoxMargin + kBoxButtonHeight + kBoxMargin;
  // Over the middle of the window it belongs to, whole on the screen (its
  // border included).
  const POINT origin = screen_origin();
  const POINT at = kept_inside(POINT{origin.x + 150 - width / 2, origin.y + 60}, width + 2, height + 2, screen_area());
  const ::Window box = open_modal(at.x, at.y, width, height, 1,
                                  ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask, &title);
  if (!box) return false;
  auto button_rect = [&](size_t i) {
    const int right = width - kBoxMargin - int(buttons.size() - 1 - i) * (kBoxButtonWidth + kBoxButtonGap);
    return RECT{right - kBoxButtonWidth, height - kBoxMargin - kBoxButtonHeight, right, height - kBoxMargin};
  };
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  auto draw = [&] {
    gdi::Surface surface{pixels.data(), width, height, width};
    std::fill(pixels.begin(), pixels.end(), gdi::pixel_of(GetSysColor(COLOR_BTNFACE)));
    for (size_t i = 0; i < lines.size(); ++i) {
      draw_display_text(surface, kBoxMargin, kBoxMargin + int(i) * line_height, lines[i], kBoxFont, 0);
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
      const int label_x = int(r.left) + (kBoxButtonWidth - display_text_width(buttons[i].label, kBoxFont)) / 2;
      draw_display_text(surface, label_x, int(r.top) + (kBoxButtonHeight - kBoxFont) / 2 - 1, buttons[i].label,
                     kBoxFont, 0);
    }
    put(pixels.data(), width, height, RECT{0, 0, width, height}, box);
    lib()->XFlush(_display);
  };
  take_keyboard(box);
  trapped(_display, [&] {
    lib()->XGrabPointer(_display, box, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None,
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
  const POINT at = kept_inside(POINT{origin.x, origin.y + 60}, width + 2, height + 2, screen_area());
  const ::Window box = open_modal(at.x, at.y, width, height, 1, ExposureMask | KeyPressMask, &title);
  if (!box) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  std::u16string line = *text;
  auto draw = [&] {
    gdi::Surface surface{pixels.data(), width, height, width};
    std::fill(pixels.begin(), pixels.end(), gdi::pixel_of(GetSysColor(COLOR_BTNFACE)));
    draw_display_text(surface, kBoxMargin, kBoxMargin, title, kBoxFont, 0);
    const int top = kBoxMargin + kBoxFont + 8;
    for (int py = top; py < top + kBoxFont + 10; ++py)
      for (int px = kBoxMargin; px < width - kBoxMargin; ++px)
        pixels[static_cast<size_t>(py) * width + px] =
            (py == top || py == top + kBoxFont + 9 || px == kBoxMargin || px == width - kBoxMargin - 1) ? 0x404040
                                                                                                         : 0xFFFFFF;
    // The end of a long line stays in sight.
    std::u16string shown = line + u"|";
    while (shown.size() > 1 && display_text_width(shown, kBoxFont) > width - 2 * kBoxMargin - 8) shown.erase(0, 1);
    draw_display_text(surface, kBoxMargin + 4, top + 4, shown, kBoxFont, 0);
    put(pixels.data(), width, height, RECT{0, 0, width, height}, box);
    lib()->XFlush(_display);
  };
  take_keyboard(box);
  draw();
  bool taken = false;
  for (bool done = false; !done;) {
    const XEvent e = next_modal_event(box);
    if (e.type == Expose) {
      draw();
    } else if (e.type == KeyPress) {
      KeySym sym = 0;
      XKeyEvent key = e.xkey;
      const std::u16string typed = typed_text(_ic, key, &sym);
      if (sym == XK_Return || sym == XK_KP_Enter) {
        taken = true;
        done = true;
      } else if (sym == XK_Escape) {
        done = true;
      } else if (sym == XK_BackSpace) {
        if (!line.empty()) line.pop_back();
        draw();
      } else if (!typed.empty() && std::none_of(typed.begin(), typed.end(), [](char16_t c) {
                   return c < 0x20 || (c >= 0x7F && c < 0xA0);
                 })) {
        line += typed;
        draw();
      }
    }
  }
  close_modal(box, true, false);
  if (taken) *text = line;
  return taken;
}

}  // namespace win32::user::x11p
