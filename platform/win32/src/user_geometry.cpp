// Window geometry: rectangles, coordinates, showing, moving, the tree, and the
// window texts through the ANSI and wide entries.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"

namespace win32::user {
namespace {

// Copies of the window fields the tree walks need, taken under the table's lock so that a walk can
// read them after the lock is released and can call other functions between steps. The shared_ptr
// copy keeps the presenter alive while it is used.
struct Info {
  DWORD style = 0;
  RECT rect{};
  HWND parent = nullptr;
  bool message_only = false;
  uintptr_t foreign_parent = 0;
  std::shared_ptr<Presenter> presenter;
};

// Answers false when the window does not exist (the result of with_window), leaving `info` as it
// was.
bool info_of(HWND hwnd, Info& info) {
  return with_window(hwnd, [&](Window& w) {
    info.style = w.style;
    info.rect = w.rect;
    info.parent = w.parent;
    info.message_only = w.message_only;
    info.foreign_parent = w.foreign_parent;
    info.presenter = w.presenter;
  });
}

}  // namespace

bool is_top_window(const Window& window) { return !window.parent && !window.message_only; }

// The 1000-step limit ends a chain that deep, or a cycle, with null instead of looping forever. A
// missing window or a message-only window at any step also gives null.
HWND top_window_of(HWND hwnd) {
  HWND current = hwnd;
  for (int depth = 0; depth < 1000; ++depth) {
    Info info;
    if (!info_of(current, info)) return nullptr;
    if (info.message_only) return nullptr;
    if (!info.parent) return current;
    current = info.parent;
  }
  return nullptr;
}

// Sums the client origin of each window below the top, each in its parent's client coordinates,
// and stops at the window without a parent because the top's own rect is a screen position.
// Example: a window at (10,20) inside a child at (5,5) of the top gives (15,25).
POINT offset_in_top(HWND hwnd) {
  POINT p{0, 0};
  HWND current = hwnd;
  for (int depth = 0; depth < 1000; ++depth) {
    Info info;
    if (!info_of(current, info) || !info.parent) break;
    p.x += info.rect.left;
    p.y += info.rect.top;
    current = info.parent;
  }
  return p;
}

POINT screen_origin_of_top(HWND top) {
  Info info;
  if (!info_of(top, info)) return POINT{0, 0};
  // The presenter's origin comes first because the display places the top window. Without a
  // presenter, the rect of a top window is already on the screen.
  if (info.presenter) return info.presenter->screen_origin();
  return POINT{info.rect.left, info.rect.top};
}

// A missing window gives a zero size.
SIZE client_size_of(HWND hwnd) {
  Info info;
  if (!info_of(hwnd, info)) return SIZE{0, 0};
  return SIZE{info.rect.right - info.rect.left, info.rect.bottom - info.rect.top};
}

// True only when every window up to and including the parentless one has WS_VISIBLE. A missing
// window or a chain deeper than the limit gives false.
bool is_visible_chain(HWND hwnd) {
  HWND current = hwnd;
  for (int depth = 0; depth < 1000; ++depth) {
    Info info;
    if (!info_of(current, info) || !(info.style & WS_VISIBLE)) return false;
    if (!info.parent) return true;
    current = info.parent;
  }
  return false;
}

RECT visible_client_rect(HWND hwnd) {
  if (!is_visible_chain(hwnd)) return RECT{0, 0, 0, 0};
  SIZE size = client_size_of(hwnd);
  RECT visible{0, 0, size.cx, size.cy};
  // Walk up: express each ancestor's client area in this window's coordinates.
  POINT shift{0, 0};
  HWND current = hwnd;
  // At each level `shift` is the current ancestor's client origin expressed in the starting
  // window's coordinates. The ancestor's parent area is shifted by its negative and intersected,
  // so anything outside any ancestor is clipped. Example: a 100x40 child at (50,0) in a 120-wide
  // parent gets {0,0,70,40}, and its right 30 pixels are cut.
  for (int depth = 0; depth < 1000; ++depth) {
    Info info;
    if (!info_of(current, info) || !info.parent) break;
    shift.x += info.rect.left;
    shift.y += info.rect.top;
    SIZE parent_size = client_size_of(info.parent);
    RECT parent_area{-shift.x, -shift.y, parent_size.cx - shift.x, parent_size.cy - shift.y};
    visible = gdi::rect_intersection(visible, parent_area);
    current = info.parent;
  }
  return visible;
}

HWND window_from_screen_point(POINT screen) {
  // Top windows: the newest visible one containing the point.
  std::vector<HWND> tops = children_of(nullptr);
  // children_of lists windows in creation order, so the reverse walk tries the newest top window
  // first.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Info info;
    if (!info_of(*it, info) || !(info.style & WS_VISIBLE)) continue;
    POINT origin = screen_origin_of_top(*it);
    SIZE size = client_size_of(*it);
    POINT p{screen.x - origin.x, screen.y - origin.y};
    // The edges are half-open: a point on the right or bottom edge lies outside.
    if (p.x < 0 || p.y < 0 || p.x >= size.cx || p.y >= size.cy) continue;
    HWND found = *it;
    // Descends one level at a time. At each level it takes the newest visible child whose rect (in
    // the parent's client coordinates, like `p`) holds the point, then moves `p` into that child's
    // client coordinates. The deepest match is answered, and that can be the top window itself.
    for (int depth = 0; depth < 1000; ++depth) {
      HWND deeper = nullptr;
      std::vector<HWND> kids = children_of(found);
      for (auto k = kids.rbegin(); k != kids.rend(); ++k) {
        Info child;
        if (!info_of(*k, child) || !(child.style & WS_VISIBLE)) continue;
        if (p.x >= child.rect.left && p.x < child.rect.right && p.y >= child.rect.top && p.y < child.rect.bottom) {
          deeper = *k;
          p.x -= child.rect.left;
          p.y -= child.rect.top;
          break;
        }
      }
      if (!deeper) break;
      found = deeper;
    }
    return found;
  }
  return nullptr;
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

namespace {

// Moves and sizes a window, telling it and repainting what changed.
BOOL set_position(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  // A missing window gives FALSE. The last error is the one find_window sets.
  auto window = find_window(hwnd);
  if (!window) return FALSE;
  RECT before{};
  RECT after{};
  HWND parent = nullptr;
  std::shared_ptr<FrameBuffer> frame;
  std::shared_ptr<Presenter> presenter;
  bool show = false, hide = false;
  // All reads and writes happen under the table's lock. The resulting values are copied out, so
  // the presenter calls and messages below run without that lock held.
  with_window(hwnd, [&](Window& w) {
    before = w.rect;
    // Positions and sizes are the window's outer ones; the frame of a
    // top-level window is recomputed from its style on SWP_FRAMECHANGED.
    const RECT f_old = w.frame_insets;
    const RECT f = (flags & SWP_FRAMECHANGED) ? frame_insets_of(w) : f_old;
    w.frame_insets = f;
    // The outer rect is rebuilt with the old insets because w.rect was computed with them. The new
    // client rect then uses the new ones. Example: insets {8,31,8,8} and rect {108,131,408,331}
    // give outer {100,100,416,339}.
    const RECT outer{w.rect.left - f_old.left, w.rect.top - f_old.top, w.rect.right + f_old.right,
                     w.rect.bottom + f_old.bottom};
    int left = (flags & SWP_NOMOVE) ? outer.left : x;
    int top = (flags & SWP_NOMOVE) ? outer.top : y;
    // A negative width or height is clamped to zero.
    int width = (flags & SWP_NOSIZE) ? outer.right - outer.left : std::max(cx, 0);
    int height = (flags & SWP_NOSIZE) ? outer.bottom - outer.top : std::max(cy, 0);
    // The max keeps right >= left when the outer size is smaller than the frame. Example: width 10
    // with side insets 8 and 8 gives a client width of 0, not -6.
    w.rect = RECT{left + f.left, top + f.top, std::max(left + f.left, left + width - f.right),
                  std::max(top + f.top, top + height - f.bottom)};
    after = w.rect;
    parent = w.parent;
    frame = w.frame;
    presenter = w.presenter;
    // Each flag counts only when it changes the visibility, so `show` and `hide` report real
    // transitions.
    if ((flags & SWP_SHOWWINDOW) && !(w.style & WS_VISIBLE)) {
      w.style |= WS_VISIBLE;
      show = true;
    }
    if ((flags & SWP_HIDEWINDOW) && (w.style & WS_VISIBLE)) {
      w.style &= ~static_cast<DWORD>(WS_VISIBLE);
      hide = true;
    }
  });
  // The client origin is compared, so a frame change that shifts the insets also counts as a move.
  const bool moved = before.left != after.left || before.top != after.top;
  const bool sized = (before.right - before.left) != (after.right - after.left) ||
                     (before.bottom - before.top) != (after.bottom - after.top);
  if (sized && frame) {
    {
      // The frame buffer is resized to the client size under its own mutex.
      std::lock_guard<std::mutex> lock(frame->mutex());
      frame->resize(after.right - after.left, after.bottom - after.top);
    }
    if (presenter) presenter->resized(after.right - after.left, after.bottom - after.top);
  }
  // A top window's presenter hears the new client origin and the visibility. For a child, the
  // presenter of the top window it lies in is told instead.
  if (!parent && presenter) {
    if (moved) presenter->moved(POINT{after.left, after.top});
    if (show || hide) presenter->shown(show);
  } else if (parent && (moved || sized || show || hide)) {
    if (auto top_presenter = presenter_of(hwnd)) top_presenter->child_changed(hwnd);
  }
  if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(after.left, after.top));
  if (sized) SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right - after.left, after.bottom - after.top));
  // The parent repaints the area the window used to cover; `before` is already in the parent's
  // client coordinates. A hidden window is not repainted.
  if (!(flags & SWP_NOREDRAW) && (moved || sized || show || hide)) {
    if (parent) {
      RECT old_area = before;
      invalidate_client(parent, &old_area, true);
    }
    if (!hide) invalidate_client(hwnd, nullptr, true);
  }
  return TRUE;
}

// The window's text in its own form, converted for a caller of the other form.
template <typename Char>
int get_text(HWND hwnd, Char* buffer, int room) {
  // A null buffer or no room gives 0 with ERROR_INVALID_PARAMETER, and nothing is sent.
  if (!buffer || room <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Empties the buffer first, so a procedure that writes nothing leaves an empty string.
  buffer[0] = 0;
  if constexpr (sizeof(Char) == 1) return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer)));
  else return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(buffer)));
}

}  // namespace

extern "C" {

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the size is looked up: the client rect always starts at (0,0).
  if (!find_window(hwnd)) return FALSE;
  SIZE size = client_size_of(hwnd);
  *rect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINT origin{0, 0};
  // The client origin on the screen is grown by the frame insets. Example: origin (108,131), a
  // 300x200 client and insets {8,31,8,8} give {100,100,416,339}.
  if (!ClientToScreen(hwnd, &origin)) return FALSE;
  SIZE size = client_size_of(hwnd);
  RECT f{};
  with_window(hwnd, [&](Window& w) { f = w.frame_insets; });
  *rect = RECT{origin.x - f.left, origin.y - f.top, origin.x + size.cx + f.right, origin.y + size.cy + f.bottom};
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  // A null point gives FALSE without setting the last error. A message-only window has no top
  // window and fails too.
  if (!point) return FALSE;
  HWND top = top_window_of(hwnd);
  if (!top) return FALSE;
  POINT offset = offset_in_top(hwnd);
  POINT origin = screen_origin_of_top(top);
  point->x += offset.x + origin.x;
  point->y += offset.y + origin.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  HWND top = top_window_of(hwnd);
  if (!top) return FALSE;
  POINT offset = offset_in_top(hwnd);
  POINT origin = screen_origin_of_top(top);
  point->x -= offset.x + origin.x;
  point->y -= offset.y + origin.y;
  return TRUE;
}

// A false `repaint` turns into SWP_NOREDRAW.
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return set_position(hwnd, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The insert-after window is ignored, so the z order never changes.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  return set_position(hwnd, x, y, cx, cy, flags);
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  bool was_visible = false;
  HWND parent = nullptr;
  bool top_level = false;
  RECT rect{};
  // Every command but SW_HIDE shows the window, including minimize and maximize.
  const bool show = command != SW_HIDE;
  if (!with_window(hwnd, [&](Window& w) {
        was_visible = (w.style & WS_VISIBLE) != 0;
        parent = w.parent;
        top_level = !w.parent && !w.message_only && !w.foreign_parent && !(w.style & WS_CHILD);
        rect = w.rect;
        if (show) w.style |= WS_VISIBLE;
        else w.style &= ~static_cast<DWORD>(WS_VISIBLE);
      }))
    return FALSE;
  // The presenter and WM_SHOWWINDOW hear only a real change of visibility.
  if (was_visible != show) {
    if (auto presenter = presenter_of(hwnd)) {
      if (parent) presenter->child_changed(hwnd);
      else presenter->shown(show);
    }
    SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  }
  // The showing commands that activate a top-level window; SW_SHOWNA,
  // SW_SHOWNOACTIVATE and SW_SHOWMINNOACTIVE leave the active window be.
  const bool activates = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                         command == SW_RESTORE || command == SW_SHOWDEFAULT;
  // IsWindow is checked again because the WM_SHOWWINDOW handler may have destroyed the window.
  if (activates && top_level && IsWindow(hwnd)) activate(hwnd, WA_ACTIVE);
  if (was_visible != show && IsWindow(hwnd)) {
    if (show) invalidate_client(hwnd, nullptr, true);
    else if (parent) invalidate_client(parent, &rect, true);
  }
  // The answer is the visibility before the call, not success.
  return was_visible ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) { return is_visible_chain(hwnd) ? TRUE : FALSE; }

// WM_PAINT is sent directly only when an update is pending; the children are then updated
// recursively.
BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (!find_window(hwnd)) return FALSE;
  bool pending = false;
  with_window(hwnd, [&](Window& w) { pending = w.update_pending; });
  if (pending) SendMessageW(hwnd, WM_PAINT, 0, 0);
  for (HWND child : children_of(hwnd)) UpdateWindow(child);
  return TRUE;
}

HWND WINAPI GetParent(HWND hwnd) {
  HWND parent = nullptr;
  uintptr_t foreign = 0;
  DWORD style = 0;
  if (!with_window(hwnd, [&](Window& w) {
        parent = w.parent;
        foreign = w.foreign_parent;
        style = w.style;
      }))
    return nullptr;
  // A window without WS_CHILD answers null even when it has a parent. An embedded window answers
  // its host's handle.
  if (!(style & WS_CHILD)) return nullptr;
  return parent ? parent : reinterpret_cast<HWND>(foreign);
}

// Top windows have a null parent, and children_of(nullptr) lists them, so the desktop is null.
HWND WINAPI GetDesktopWindow(void) { return nullptr; }

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  // A null text is sent as an empty string.
  return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}
BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}
// The template picks the ANSI or wide WM_GETTEXT from the buffer's character type.
int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int room) { return get_text(hwnd, buffer, room); }
int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int room) { return get_text(hwnd, buffer, room); }
int WINAPI GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
int WINAPI GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

}  // extern "C"
