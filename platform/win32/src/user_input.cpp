// Mouse and keyboard input, the mouse capture, the keyboard focus and the
// cursor. One pointer for the process: its position, buttons, the held
// modifier keys and the last press (for double clicks) live here.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "gdi_internal.h"
#include "stand_in.h"
#include "user_frame.h"
#include "user_internal.h"
#include "win32/user_input.h"
#include "win32/seams.h"

namespace win32::user {
namespace {

// GetDoubleClickTime answers this same 500.
constexpr int64_t kDoubleClickMs = 500;
// Each axis may differ by at most 2. Example: a first press at (100,100) pairs with (102,98) but
// not with (103,100).
constexpr int kDoubleClickHalfSpan = 2;  // a 4-pixel square around the first press

// One process-wide pointer state; every field is read and written under `mutex`.
struct Pointer {
  std::mutex mutex;
  POINT position{0, 0};
  UINT buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
  bool shift = false;
  bool control = false;
  HWND capture = nullptr;
  HWND focus = nullptr;
  // The cursor shows while this is at least 0.
  int show_count = 0;
  HCURSOR cursor = nullptr;  // the one cursor shown, whoever set it
  // The last press, for double clicks.
  HWND last_window = nullptr;
  // -1 means no press has been recorded yet.
  int last_button = -1;
  int64_t last_time = 0;
  std::optional<uint32_t> last_made_ms;  // the display's time of it, where it came from one
  POINT last_position{0, 0};
};

// The function-local static is initialized once even when several threads call it first. Since it
// is never deleted, calls made during static destruction still find it.
Pointer& pointer() {
  static Pointer* p = new Pointer;  // lives until exit
  return *p;
}

// Indexed by button number: 0 left, 1 right, 2 middle.
constexpr UINT kButtonFlag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
constexpr UINT kDownMessage[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kUpMessage[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kDoubleMessage[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};

// The caller holds the pointer's mutex.
WPARAM key_flags_locked(const Pointer& p) {
  return p.buttons | (p.shift ? MK_SHIFT : 0) | (p.control ? MK_CONTROL : 0);
}

LPARAM client_lparam(HWND hwnd, POINT screen) {
  POINT p = screen;
  ScreenToClient(hwnd, &p);
  // Each coordinate is cut to a signed 16-bit word, so points left of or above the client survive.
  // Example: x = -5 becomes 0xFFFB.
  return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(p.x)), static_cast<WORD>(static_cast<int16_t>(p.y)));
}

void post_input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, POINT screen) {
  DWORD thread = 0;
  // Input for a window that is gone, or whose thread has no queue, is dropped without error.
  if (!with_window(hwnd, [&](Window& w) { thread = w.thread_id; })) return;
  auto queue = queue_of_thread(thread);
  if (!queue) return;
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = GetTickCount();
  msg.pt = screen;
  queue->post_input(msg);
}

// Where pointer input goes: the capture holder, else the window under it.
HWND pointer_target(POINT screen) {
  // The capture is read under the lock, but the window search runs after the lock is released. A
  // capture holder that no longer exists does not take the input.
  HWND capture;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    capture = pointer().capture;
  }
  if (capture && IsWindow(capture)) return capture;
  return window_from_screen_point(screen);
}

bool is_same_or_descendant(HWND window, HWND ancestor) {
  // A missing window, a null parent or a chain deeper than the limit ends the walk with false.
  for (int depth = 0; window && depth < 1000; ++depth) {
    if (window == ancestor) return true;
    HWND parent = nullptr;
    if (!with_window(window, [&](Window& w) { parent = w.parent; })) return false;
    window = parent;
  }
  return false;
}

bool class_wants_double_clicks(HWND hwnd) {
  bool wants = false;
  with_window(hwnd, [&](Window& w) { wants = (w.window_class->style & CS_DBLCLKS) != 0; });
  return wants;
}

void tell_presenters_cursor(bool shown) {
  for (HWND top : children_of(nullptr))
    if (auto presenter = presenter_of(top)) presenter->cursor_visibility(shown);
}

// Ends the capture of `old` (already cleared) as Windows does: the holder
// hears WM_CAPTURECHANGED before the call that ended it returns.
void capture_ended(HWND old, HWND next) {
  // The presenter hears of the loss first; then the old holder gets WM_CAPTURECHANGED with the new
  // holder (or null) in lParam.
  if (!old || !IsWindow(old)) return;
  if (auto presenter = presenter_of(old)) presenter->capture_changed(false);
  SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(next));
}

}  // namespace

void post_input_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The message carries the current pointer position as its screen point.
  post_input(hwnd, message, wparam, lparam, cursor_position());
}

POINT cursor_position() {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  return pointer().position;
}

void note_cursor_position(POINT screen) {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  pointer().position = screen;
}

// The capture is cleared under the lock and announced outside it.
void cancel_capture() {
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    previous = pointer().capture;
    pointer().capture = nullptr;
  }
  capture_ended(previous, nullptr);
}

HWND focus_window() {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  return pointer().focus;
}

void pointer_left(POINT screen) {
  // The position is recorded first, and the leave check is forced to treat the pointer as outside
  // every window.
  note_cursor_position(screen);
  check_mouse_leave(screen, true);
}

int cursor_show_count() {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  return pointer().show_count;
}

void inject_pointer_move(POINT screen) {
  WPARAM flags;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    // The position is stored before the target is chosen, and the flags reflect the buttons and
    // modifiers held at this moment.
    pointer().position = screen;
    flags = key_flags_locked(pointer());
  }
  HWND target = pointer_target(screen);
  if (target) post_input(target, WM_MOUSEMOVE, flags, client_lparam(target, screen), screen);
  check_mouse_leave(screen);
}

void inject_button(int button, bool down, std::optional<uint32_t> made_ms) {
  // Button numbers outside 0 to 2 are ignored.
  if (button < 0 || button > 2) return;
  POINT screen = cursor_position();
  HWND target = pointer_target(screen);
  UINT message = down ? kDownMessage[button] : kUpMessage[button];
  WPARAM flags;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    Pointer& p = pointer();
    // The button state is updated before the flags are taken, so a press carries its own MK_ flag
    // and a release does not.
    if (down) p.buttons |= kButtonFlag[button];
    else p.buttons &= ~kButtonFlag[button];
    flags = key_flags_locked(p);
    if (down && target) {
      const int64_t now = now_ms();
      bool wants = false;
      // The class test takes the window table's lock: not under ours.
      p.mutex.unlock();
      // The lock_guard still owns the mutex and must find it relocked when its scope ends. During
      // this gap another thread may change the pointer state.
      wants = class_wants_double_clicks(target);
      p.mutex.lock();
      // The display's clock wraps after 49 days: the difference modulo 2^32.
      const int64_t apart = made_ms && p.last_made_ms ? static_cast<int64_t>(static_cast<uint32_t>(*made_ms - *p.last_made_ms))
                                                      : now - p.last_time;
      // A double click needs the class's CS_DBLCLKS, the same window and button, a gap of at most
      // 500 ms, and a nearby position. When both presses carry display times, the gap is their
      // 32-bit difference. Example: a last press at 4294967000 and a new one at 200 differ by 496
      // and still pair. Otherwise the gap comes from now_ms.
      if (wants && p.last_window == target && p.last_button == button && apart <= kDoubleClickMs &&
          std::abs(screen.x - p.last_position.x) <= kDoubleClickHalfSpan &&
          std::abs(screen.y - p.last_position.y) <= kDoubleClickHalfSpan) {
        message = kDoubleMessage[button];
        // Clearing last_window means the third press is recorded as a new first press.
        p.last_window = nullptr;  // a third press starts over
      } else {
        p.last_window = target;
        p.last_button = button;
        p.last_time = now;
        p.last_made_ms = made_ms;
        p.last_position = screen;
      }
    }
  }
  // The message is posted after the lock is released.
  if (target) post_input(target, message, flags, client_lparam(target, screen), screen);
}

void inject_wheel(int delta, WPARAM extra_flags) {
  POINT screen = cursor_position();
  HWND target = pointer_target(screen);
  WPARAM flags;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    flags = key_flags_locked(pointer()) | extra_flags;
  }
  if (!target) return;
  // The wheel delta rides in the high word of wParam. Unlike the button messages, lParam carries
  // screen coordinates.
  post_input(target, WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(static_cast<int16_t>(delta))),
             MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(screen.x)), static_cast<WORD>(static_cast<int16_t>(screen.y))),
             screen);
}

void inject_key(UINT vk, char16_t character) {
  HWND focus;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    focus = pointer().focus;
  }
  if (!focus || !IsWindow(focus)) return;
  POINT screen = cursor_position();
  // With vk 0, the character goes as VK_PACKET, in the high 16 bits of the press's lParam. The
  // repeat count is 1.
  const UINT key = vk ? vk : VK_PACKET;
  const LPARAM down = vk ? 1 : static_cast<LPARAM>(1 | (static_cast<uint32_t>(character) << 16));
  post_input(focus, WM_KEYDOWN, key, down, screen);
  // The release sets bits 30 and 31 of lParam (the key was down, it is going up). No character
  // message is posted here.
  post_input(focus, WM_KEYUP, key, static_cast<LPARAM>(static_cast<uint32_t>(down) | 0xC0000000u), screen);
}

void set_modifier_key(UINT vk, bool down) {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  // Only VK_SHIFT and VK_CONTROL are kept; other keys change nothing.
  if (vk == VK_SHIFT) pointer().shift = down;
  if (vk == VK_CONTROL) pointer().control = down;
}

void on_window_destroying(HWND hwnd) {
  HWND capture = nullptr;
  HWND focus = nullptr;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    capture = pointer().capture;
    focus = pointer().focus;
  }
  // The capture or focus is cleared only if it is still the value read above, since another thread
  // may have changed it between the two locks.
  if (capture && is_same_or_descendant(capture, hwnd)) {
    {
      std::lock_guard<std::mutex> lock(pointer().mutex);
      if (pointer().capture == capture) pointer().capture = nullptr;
    }
    capture_ended(capture, nullptr);
  }
  // The focused window hears that it loses the focus before it is destroyed.
  if (focus && is_same_or_descendant(focus, hwnd)) {
    {
      std::lock_guard<std::mutex> lock(pointer().mutex);
      if (pointer().focus == focus) pointer().focus = nullptr;
    }
    if (auto presenter = presenter_of(focus)) presenter->focus_changed(false);
    // WM_KILLFOCUS carries 0 here because no window takes the focus.
    SendMessageW(focus, WM_KILLFOCUS, 0, 0);
  }
  std::lock_guard<std::mutex> lock(pointer().mutex);
  // After this, a later press cannot pair with a press on the destroyed window.
  if (pointer().last_window == hwnd) pointer().last_window = nullptr;
}

}  // namespace win32::user

using namespace win32;
using namespace win32::user;

extern "C" {

HWND WINAPI SetCapture(HWND hwnd) {
  // No thread check is made. The old holder, if different, hears WM_CAPTURECHANGED naming the new
  // one, and the call answers the old holder.
  if (!find_window(hwnd)) return nullptr;
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    previous = pointer().capture;
    pointer().capture = hwnd;
  }
  if (previous != hwnd) {
    capture_ended(previous, hwnd);
    if (auto presenter = presenter_of(hwnd)) presenter->capture_changed(true);
  }
  return previous;
}

BOOL WINAPI ReleaseCapture(void) {
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    previous = pointer().capture;
    pointer().capture = nullptr;
  }
  // This succeeds even without a capture, because capture_ended returns at once for null.
  capture_ended(previous, nullptr);
  return TRUE;
}

HWND WINAPI GetCapture(void) {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  HWND capture = pointer().capture;
  // A capture held by another thread's window is answered as null.
  return capture && GetWindowThreadProcessId(capture, nullptr) == GetCurrentThreadId() ? capture : nullptr;
}

HWND WINAPI SetFocus(HWND hwnd) {
  if (hwnd) {
    auto window = find_window(hwnd);
    if (!window) return nullptr;
    // Focusing a window of another thread fails with ERROR_ACCESS_DENIED. SetFocus(nullptr) clears
    // the focus.
    if (window->thread_id != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
  }
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    previous = pointer().focus;
    // Setting the current focus again sends no messages.
    if (previous == hwnd) return previous;
    pointer().focus = hwnd;
  }
  if (previous && IsWindow(previous)) {
    if (auto presenter = presenter_of(previous)) presenter->focus_changed(false);
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  // The focus is read again because the WM_KILLFOCUS handler may have moved it. WM_SETFOCUS goes
  // out only if `hwnd` still has the focus.
  HWND now;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    now = pointer().focus;
  }
  if (hwnd && now == hwnd && IsWindow(hwnd)) {
    if (auto presenter = presenter_of(hwnd)) presenter->focus_changed(true);
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  // The previous window is answered only while it still exists.
  return previous && IsWindow(previous) ? previous : nullptr;
}

HWND WINAPI GetFocus(void) {
  HWND focus;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    focus = pointer().focus;
  }
  // A focus on another thread's window is answered as null.
  return focus && GetWindowThreadProcessId(focus, nullptr) == GetCurrentThreadId() ? focus : nullptr;
}

BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *point = cursor_position();
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  POINT screen{x, y};
  // A presenter whose display moves its own pointer reports the move as
  // input; otherwise the warp brings its own WM_MOUSEMOVE here.
  HWND target = pointer_target(screen);
  if (target) {
    if (auto presenter = presenter_of(target)) {
      // When the presenter moves its display's pointer, only the position is recorded. Otherwise
      // the move is injected as input here.
      if (presenter->warp_pointer(screen)) {
        note_cursor_position(screen);
        return TRUE;
      }
    }
  }
  inject_pointer_move(screen);
  return TRUE;
}

int WINAPI ShowCursor(BOOL show) {
  int count;
  bool changed;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    int before = pointer().show_count;
    count = pointer().show_count += show ? 1 : -1;
    // Presenters hear only crossings of zero. Example: 0 to -1 hides the cursor; -1 to -2 tells no
    // one.
    changed = (before >= 0) != (count >= 0);
  }
  if (changed) tell_presenters_cursor(count >= 0);
  return count;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
  // Only integer resource ids are accepted, and the id itself serves as the cursor handle. The
  // instance is ignored.
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR name) {
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name));
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous;
  {
    std::lock_guard<std::mutex> lock(pointer().mutex);
    previous = pointer().cursor;
    pointer().cursor = cursor;
  }
  // The windows of this thread that a display shows take it.
  if (previous != cursor) {
    // Only presenters of the calling thread's top windows are told, and only when the cursor
    // changes.
    const DWORD thread = GetCurrentThreadId();
    for (HWND top : children_of(nullptr))
      if (GetWindowThreadProcessId(top, nullptr) == thread)
        if (auto presenter = presenter_of(top)) presenter->cursor_changed(cursor);
  }
  return previous;
}

HCURSOR WINAPI GetCursor(void) {
  std::lock_guard<std::mutex> lock(pointer().mutex);
  return pointer().cursor;
}

UINT WINAPI GetDoubleClickTime(void) { return 500; }

// Makes no sound and always succeeds.
BOOL WINAPI MessageBeep(UINT) { return TRUE; }

}  // extern "C"

namespace win32 {

void move_pointer(int x, int y) { inject_pointer_move(POINT{x, y}); }
// Test presses carry no display time, so double clicks are timed by now_ms.
void press(Button button) { inject_button(static_cast<int>(button), true); }
void release(Button button) { inject_button(static_cast<int>(button), false); }
void turn_wheel(int delta) { inject_wheel(delta); }
void hold_key(uint32_t vk, bool down) { set_modifier_key(vk, down); }

void move_to(HWND__* window, int x, int y) {
  POINT p{x, y};
  // If ClientToScreen fails, the point is left as given and used as a screen point.
  ClientToScreen(window, &p);
  inject_pointer_move(p);
}

void click(HWND__* window, int x, int y, Button button) {
  // The messages are only queued; they are handled when the window's thread reads its queue.
  move_to(window, x, y);
  press(button);
  release(button);
}

void type_text(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A character beyond U+FFFF arrives whole, as one WM_UNICHAR.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Example: U+1F600 arrives as D83D DE00, giving 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. An
      // unpaired surrogate goes on as VK_PACKET. WM_UNICHAR skips inject_key and its key messages.
      const uint32_t code = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      HWND focus;
      {
        std::lock_guard<std::mutex> lock(pointer().mutex);
        focus = pointer().focus;
      }
      if (focus && IsWindow(focus)) post_input(focus, WM_UNICHAR, code, 1, cursor_position());
      continue;
    }
    switch (c) {
      case u'\r':
      // Both CR and LF become VK_RETURN, so "\r\n" presses Return twice.
      case u'\n': user::inject_key(VK_RETURN, 0); break;
      case u'\x1b': user::inject_key(VK_ESCAPE, 0); break;
      case u'\b': user::inject_key(VK_BACK, 0); break;
      case u'\t': user::inject_key(VK_TAB, 0); break;
      default: user::inject_key(0, c); break;
    }
  }
}

void press_key(uint32_t vk) { user::inject_key(vk, 0); }

Image window_pixels(HWND__* window) {
  Image image;
  RECT visible = visible_client_rect(window);
  SIZE size = client_size_of(window);
  POINT offset = offset_in_top(window);
  image.width = size.cx;
  image.height = size.cy;
  // The image covers the whole client area. Pixels outside the visible part, or with no frame,
  // stay 0.
  image.pixels.assign(static_cast<size_t>(size.cx) * size.cy, 0);
  FrameAccess frame(window);
  if (!frame) return image;
  for (int y = visible.top; y < visible.bottom; ++y)
    for (int x = visible.left; x < visible.right; ++x) {
      // Client pixels are read from the top window's frame at the window's offset. Points outside
      // the frame are skipped.
      int fx = x + offset.x, fy = y + offset.y;
      if (fx < 0 || fy < 0 || fx >= frame.width() || fy >= frame.height()) continue;
      image.pixels[static_cast<size_t>(y) * size.cx + x] = frame.pixels()[static_cast<size_t>(fy) * frame.stride_px() + fx];
    }
  return image;
}

}  // namespace win32

namespace win32::seams {

void pointer_position(int* x, int* y) {
  POINT p = cursor_position();
  // Either pointer may be null.
  if (x) *x = p.x;
  if (y) *y = p.y;
}

int cursor_count() { return cursor_show_count(); }

void steal_capture() { cancel_capture(); }

}  // namespace win32::seams
