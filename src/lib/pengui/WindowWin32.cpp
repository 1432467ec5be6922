/*
 * Runs the editor window on Win32. All windows of the module share one registered window class,
 * counted in a process-wide state under a mutex. Each window's procedure turns mouse, paint,
 * capture and destroy messages into down messages for the capture holder or the control root. Up
 * messages come back through handle_message, which carries out invalidation, capture, timers, text
 * edits and menus. A thread timer, mapped by its id to the window's TimerManager, runs the control
 * timers, and mouse moves and paints run them too. create must come before the rest; the
 * destructor unregisters the class once no window is left.
 */
#include "pengui/WindowWin32.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <mutex>

#include "mppi/FpuGuard.h"
#include "pengui/CtrlGroupNodeInterface.h"
#include "pengui/MenuWin32.h"
#include "pengui/Messages.h"
#include "pengui/RenderingBufferWin32.h"
#include "pengui/TextLineEditorWin32.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

constexpr DWORD kWindowStyle = 0x50000000;  // child, visible
// In relative capture (mode 2), the cursor is put back at the capture position at most once in
// this many milliseconds.
constexpr DWORD kRecentrePeriodMs = 100;
// Recentring, and the release's cursor placement, wait this many milliseconds after the capture
// began.
constexpr DWORD kCaptureSettleMs = 250;
constexpr float kWheelNotch = 0.008333334f;  // 1 / 120

// Process-wide state of the back end.
struct ClassState {
  // Guards every field here; create, WM_DESTROY, the destructor and the thread timer functions
  // take it.
  std::mutex mutex;
  bool registered = false;
  // Windows created and not yet destroyed. create raises it; WM_DESTROY, or a failed
  // CreateWindowExA, lowers it. The class is unregistered only at zero.
  int nbr_windows = 0;
  // Maps a thread timer's id to the TimerManager it drives; timer_proc receives only the id.
  std::map<UINT_PTR, TimerManager*> timer_map;
};

// Made once and never freed: a host may exit while another of its threads
// still idles an editor, whose timer reads the state after the exit has
// destroyed the static objects.
ClassState& class_state() {
  static ClassState* const state = new ClassState;
  return *state;
}

Point lparam_point(LPARAM lparam) {
  // Client coordinates are signed 16-bit halves, and the casts through short keep the negatives.
  // During a capture, a point 10 pixels left of the window has LOWORD 0xFFF6 and comes out as x =
  // -10.
  return Point(int32_t(static_cast<short>(LOWORD(lparam))), int32_t(static_cast<short>(HIWORD(lparam))));
}

// Ctrl 1, Shift 2.
int32_t modifiers_of(WPARAM wparam) { return int32_t(((wparam & MK_CONTROL) ? 1 : 0) | ((wparam >> 1) & 2)); }

}  // namespace

WindowInterface* WindowWin32::Factory::create_window(int width, int height, void* hook_ptr) {
  // The hook arrives untyped and is taken as a MessageHookInterface; the window is made with new,
  // so the caller must delete it.
  return new WindowWin32(Point(width, height), static_cast<MessageHookInterface*>(hook_ptr));
}

const char* WindowWin32::get_class_name() {
  // Characters in place, which nothing destroys: a host may still close an
  // editor on another thread while its exit destroys the static objects.
  static const std::array<char, 32> name = [] {
    std::array<char, 32> buf{};
    const auto address = reinterpret_cast<uintptr_t>(&WindowWin32::window_proc);
    // The name ends in the low 32 bits of window_proc's address in hex, so copies of this code
    // loaded at different addresses register classes under different names.
    std::snprintf(buf.data(), buf.size(), "TarvelAudioPlugin%08X", unsigned(address & 0xFFFFFFFFu));
    return buf;
  }();
  return name.data();
}

WindowWin32::WindowWin32(const Point& size, MessageHookInterface* hook_ptr)
    : WindowInterface(size),
      _timer_manager(this),
      _hook_ptr(hook_ptr),
      _buffer_aptr(std::make_unique<RenderingBufferWin32>(Point(kBufferSize, kBufferSize))),
      _text_editor_aptr(std::make_unique<TextLineEditorWin32>(this)),
      _menu_aptr(std::make_unique<MenuWin32>(this)) {
  // The buffer, the line editor and the menu are owned by this object and handed to the base as
  // plain pointers, so they live as long as it does.
  set_rendering_buffer(_buffer_aptr.get());
  set_text_line_editor(_text_editor_aptr.get());
  set_menu(_menu_aptr.get());
}

WindowWin32::~WindowWin32() {
  // destroy's DestroyWindow sends WM_DESTROY before it returns, and that lowers the window count
  // before the count is read below.
  if (_has_thread_timer || _window_handle) destroy();
  ClassState& state = class_state();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.registered && state.nbr_windows == 0) {
    // A failed unregister leaves the class marked registered, so a later destructor with no window
    // left tries again.
    if (UnregisterClassA(get_class_name(), sys::get_module_handle())) {
      state.registered = false;
    } else {
      char text[4096];
      sys::print_error_text(text, GetLastError());
    }
  }
}

int32_t WindowWin32::create(void* parent_window) {
  // While a window exists, this answers 0 and makes no second one.
  if (_window_handle) return 0;
  _parent_handle = static_cast<HWND>(parent_window);
  ClassState& state = class_state();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Registration and the count are raised under the same lock, so a create on another thread
    // neither registers the class again nor sees it unregistered.
    if (!state.registered && state.nbr_windows == 0) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof(wc);
      wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
      wc.lpfnWndProc = &WindowWin32::window_proc;
      wc.hInstance = sys::get_module_handle();
      wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      wc.lpszClassName = get_class_name();
      if (!RegisterClassExA(&wc)) {
        char text[4096];
        sys::print_error_text(text, GetLastError());
        return -1;
      }
    }
    _cursor_hidden = false;
    ++state.nbr_windows;
    state.registered = true;
  }
  // A resizable window is made at the content size, and a fixed one at the size it covers.
  const Point& size = is_resizable() ? get_size() : get_window_size();
  HWND window = CreateWindowExA(0, get_class_name(), "Tarvel Audio Plug-in", kWindowStyle, 0, 0, size.get_x(),
                                size.get_y(), _parent_handle, nullptr, sys::get_module_handle(), nullptr);
  if (!window) {
    // No window, so no destroy message will count it out.
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.nbr_windows;
    return -1;
  }
  _window_handle = window;
  _buffer_aptr->set_window(window);
  _text_editor_aptr->set_parent_window(window);
  _menu_aptr->set_parent_window(window);
  // window_proc finds this object through the pointer; messages sent during CreateWindowExA,
  // before it is set, go to DefWindowProcA.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // When SetTimer fails this is 0, and the timers then run only from mouse moves and paints.
  _thread_timer = start_thread_timer();
  return 0;
}

void WindowWin32::destroy() {
  try {
    // Each step is guarded by its flag or handle, so a second call only clears timers that are
    // already empty.
    if (_has_thread_timer) kill_thread_timer(_thread_timer);
    _has_thread_timer = false;
    _thread_timer = 0;
    if (_window_handle) DestroyWindow(_window_handle);
    _window_handle = nullptr;
    // The timers go after the thread timer that could still run them is gone.
    _timer_manager.clear();
  } catch (...) {
  }
}

void WindowWin32::on_resize() {
  if (!_window_handle) return;
  // A resizable window follows the content size. A fixed one keeps its size and only repaints, and
  // paint clips to the new content size and fills the rest.
  if (is_resizable()) {
    MoveWindow(_window_handle, 0, 0, get_size().get_x(), get_size().get_y(), TRUE);
  } else {
    const RECT r = {0, 0, get_window_size().get_x(), get_window_size().get_y()};
    InvalidateRect(_window_handle, &r, FALSE);
  }
}

UINT_PTR WindowWin32::start_thread_timer() {
  // A timer with no window: the system picks the id, and timer_proc finds the manager through that
  // id.
  const UINT_PTR id = ::SetTimer(nullptr, 0, kTimerPeriodMs, &WindowWin32::timer_proc);
  if (id == 0) return 0;
  ClassState& state = class_state();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.timer_map[id] = &_timer_manager;
  _has_thread_timer = true;
  return id;
}

int WindowWin32::kill_thread_timer(UINT_PTR id) {
  const bool killed = KillTimer(nullptr, id) != FALSE;
  ClassState& state = class_state();
  std::lock_guard<std::mutex> lock(state.mutex);
  const bool found = state.timer_map.erase(id) != 0;
  // 0 only when the system timer was killed and its id was mapped; the mapping is erased in either
  // case.
  return killed && found ? 0 : -1;
}

VOID CALLBACK WindowWin32::timer_proc(HWND, UINT, UINT_PTR id, DWORD) {
  mppi::FpuGuard guard;
  TimerManager* manager_ptr = nullptr;
  {
    ClassState& state = class_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.timer_map.find(id);
    if (it != state.timer_map.end()) manager_ptr = it->second;
  }
  // process runs after the lock is released, so a handler that reaches kill_thread_timer or
  // start_thread_timer does not take the same non-recursive mutex twice.
  if (manager_ptr) manager_ptr->process();
}

LRESULT CALLBACK WindowWin32::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* window_ptr = reinterpret_cast<WindowWin32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!window_ptr) return DefWindowProcA(window, message, wparam, lparam);
  // false means handled, and the answer is 0; true passes the message on to DefWindowProcA.
  if (!window_ptr->process_win32_message(window, message, wparam, lparam)) return 0;
  return DefWindowProcA(window, message, wparam, lparam);
}

bool WindowWin32::process_win32_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  mppi::FpuGuard guard;
  // A hook that claims the message stops all handling here.
  if (_hook_ptr && _hook_ptr->handle_win32_message(window, message, wparam, lparam)) return false;
  switch (message) {
    case WM_MOUSEMOVE: {
      // Runs due timers first. Then every direct-move control gets MouseDirectMove, and the
      // capture holder or the control root gets MouseMove; in mode 2 that move carries the offset
      // since the last position.
      _timer_manager.process();
      Point p = lparam_point(lparam);
      dispatch_direct_move(p);
      if (MessageHandlerInterface* target_ptr = find_mouse_target()) {
        apply_relative_mode(p);
        MouseMove move(Rect(p, p), p);
        target_ptr->handle_message(move);
      }
      return false;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // A press outside the field first ends an open edit as accepted, so its requester hears
      // TextInputFinished before the click.
      end_text_input_on_press();
      mouse_click(wparam, lparam, 0);
      return false;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      restore_focus();
      // A release only gives the focus back; it does not end the edit.
      mouse_click(wparam, lparam, 0);
      return false;
    case WM_LBUTTONDBLCLK:
      end_text_input_on_press();
      // The double-click value tells the button: 1 left, 2 right, 4 middle. Single presses and
      // releases send 0.
      mouse_click(wparam, lparam, 1);
      return false;
    case WM_RBUTTONDBLCLK:
      end_text_input_on_press();
      mouse_click(wparam, lparam, 2);
      return false;
    case WM_MBUTTONDBLCLK:
      end_text_input_on_press();
      mouse_click(wparam, lparam, 4);
      return false;
    case WM_MOUSEWHEEL: mouse_wheel(wparam, lparam); return false;
    // Any loss of capture, whether by ReleaseCapture or by another window taking it, brings the
    // cursor back and tells the holder MouseCaptureLost.
    case WM_CAPTURECHANGED:
      restore_focus();
      show_cursor();
      release_mouse_capture();
      return false;
    case WM_DESTROY: {
      show_cursor();
      // Cleared here, so a later destroy makes no second DestroyWindow; the count lowered below
      // matches the increment made in create.
      _window_handle = nullptr;
      ClassState& state = class_state();
      std::lock_guard<std::mutex> lock(state.mutex);
      --state.nbr_windows;
      return false;
    }
    case WM_PAINT: paint(); return false;
    default: return true;
  }
}

void WindowWin32::restore_focus() { _text_editor_aptr->restore_focus(); }

void WindowWin32::end_text_input_on_press() {
  restore_focus();
  // The field's own presses go to the field: this one is outside it, and ends
  // the edit even where the focus was never elsewhere to go back to (a host
  // that gives its windows no focus).
  end_text_input(true);
}

MessageHandlerInterface* WindowWin32::find_mouse_target() {
  // The capture holder receives every mouse event; without one, they go to the control root.
  if (MessageHandlerInterface* holder_ptr = get_capture_holder()) return holder_ptr;
  return get_control_root();
}

void WindowWin32::apply_relative_mode(Point& p) {
  if (!get_capture_holder() || get_capture_mode() != 2) return;
  const Point raw = p;
  // Capture position (150, 100) and a move to (155, 97) give p = (5, -3). Once 100 ms have passed
  // since the last recentre and 250 ms since the capture, the cursor goes back to (150, 100), and
  // the next move is measured from there.
  p = raw - _last_cursor;
  _last_cursor = raw;
  const DWORD now = timeGetTime();
  if (now - _recentre_time >= kRecentrePeriodMs && now - _capture_time >= kCaptureSettleMs) {
    _last_cursor = get_capture_pos();
    _recentre_time = now;
    set_cursor_pos(get_capture_pos());
  }
}

void WindowWin32::mouse_click(WPARAM wparam, LPARAM lparam, int32_t dbl) {
  Point p = lparam_point(lparam);
  MessageHandlerInterface* target_ptr = find_mouse_target();
  if (!target_ptr) return;
  apply_relative_mode(p);
  // Button bits are 1 left, 2 right and 4 middle, the middle bit moved down from MK_MBUTTON. On a
  // release, the released button is no longer set in wparam.
  const int32_t buttons = int32_t((wparam & 3) | ((wparam >> 2) & 4));
  MouseClick click(Rect(p, p), p, buttons, modifiers_of(wparam), dbl);
  target_ptr->handle_message(click);
}

void WindowWin32::mouse_wheel(WPARAM wparam, LPARAM lparam) {
  POINT screen = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  // The wheel message carries screen coordinates, unlike the other mouse messages.
  ScreenToClient(_window_handle, &screen);
  Point p(int32_t(screen.x), int32_t(screen.y));
  MessageHandlerInterface* target_ptr = find_mouse_target();
  if (!target_ptr) return;
  apply_relative_mode(p);
  // A delta of 120 gives dy = 1.0, and -240 gives -2.0.
  const float dy = float(static_cast<short>(HIWORD(wparam))) * kWheelNotch;
  MouseWheelMove wheel(Rect(p, p), p, 0.0f, dy, modifiers_of(wparam));
  target_ptr->handle_message(wheel);
}

void WindowWin32::paint() {
  _timer_manager.process();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(_window_handle, &ps);
  if (!dc) return;
  const Point& size = get_size();
  const Point& window_size = get_window_size();
  // The painted area is clipped to the content. With content 300 by 335 inside a 320 by 335
  // window, a full paint draws up to x = 300, and the strip from x 300 to 320 is filled below.
  const Rect r(ps.rcPaint.left, ps.rcPaint.top, std::min(int32_t(ps.rcPaint.right), size.get_x()),
               std::min(int32_t(ps.rcPaint.bottom), size.get_y()));
  _buffer_aptr->set_paint_dc(dc);
  redraw(r);
  _buffer_aptr->set_paint_dc(nullptr);
  // The area the window covers beyond the content.
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  const RECT below = {0, size.get_y(), window_size.get_x(), window_size.get_y()};
  const RECT right = {size.get_x(), 0, window_size.get_x(), size.get_y()};
  if (below.right > below.left && below.bottom > below.top) FillRect(dc, &below, face);
  if (right.right > right.left && right.bottom > right.top) FillRect(dc, &right, face);
  EndPaint(_window_handle, &ps);
}

Point WindowWin32::get_cursor_pos() const {
  POINT pt = {0, 0};
  GetCursorPos(&pt);
  RECT r = {0, 0, 0, 0};
  GetWindowRect(_window_handle, &r);
  // Screen cursor minus the window's top-left corner, the inverse of set_cursor_pos.
  return Point(int32_t(pt.x - r.left), int32_t(pt.y - r.top));
}

void WindowWin32::set_cursor_pos(const Point& p) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(_window_handle, &r);
  SetCursorPos(int(r.left + p.get_x()), int(r.top + p.get_y()));
}

void WindowWin32::show_cursor() {
  // ShowCursor keeps a display count; the flag lets each window change it by at most one in each
  // direction.
  if (!_cursor_hidden) return;
  ShowCursor(TRUE);
  _cursor_hidden = false;
}

void WindowWin32::hide_cursor() {
  if (_cursor_hidden) return;
  ShowCursor(FALSE);
  _cursor_hidden = true;
}

int32_t WindowWin32::handle_message(MessageInterface& msg) {
  // Down messages, and any message while no window exists, answer -1.
  if (!dynamic_cast<MessageUp*>(&msg) || !_window_handle) return -1;
  if (auto* m = dynamic_cast<Invalidate*>(&msg)) {
    const Rect& r = m->get_rect();
    // Clipped to the content. r = (-10, 5, 400, 50) with content 300 by 335 invalidates (0, 5,
    // 300, 50).
    const RECT cut = {std::max(r.get_x1(), 0), std::max(r.get_y1(), 0), std::min(r.get_x2(), get_size().get_x()),
                      std::min(r.get_y2(), get_size().get_y())};
    InvalidateRect(_window_handle, &cut, FALSE);
    return 0;
  }
  if (auto* m = dynamic_cast<MouseCapture*>(&msg)) {
    SetCapture(_window_handle);
    // Another thread's capture, or a refused one, answers -1 and leaves the holder unchanged.
    if (GetCapture() != _window_handle) return -1;
    _capture_thread = GetCurrentThreadId();
    // Modes 1 and 2 hide the cursor; only mode 2 also turns moves into offsets.
    if (m->get_mode() == 1 || m->get_mode() == 2) {
      hide_cursor();
      _capture_time = _recentre_time = timeGetTime();
    }
    // The capture position is where the cursor was when the capture began.
    _last_cursor = get_cursor_pos();
    set_mouse_capture(m->get_handler(), m->get_mode(), _last_cursor);
    return 0;
  }
  if (auto* m = dynamic_cast<MouseRelease*>(&msg)) {
    // Only the thread that took the capture may release it.
    if (GetCurrentThreadId() != _capture_thread) return -1;
    if (get_capture_holder() && get_capture_mode() == 2 && timeGetTime() - _capture_time >= kCaptureSettleMs) {
      set_cursor_pos(m->has_pos() ? m->get_pos() : get_capture_pos());
    }
    // ReleaseCapture sends WM_CAPTURECHANGED, which restores the focus, shows the cursor and tells
    // the holder it lost the capture.
    const bool released = ReleaseCapture() != FALSE;
    return released && GetCapture() != _window_handle ? 0 : -1;
  }
  if (auto* m = dynamic_cast<MouseDirectCapture*>(&msg)) {
    add_direct_move_control(m->get_control());
    return 0;
  }
  if (auto* m = dynamic_cast<MouseDirectRelease*>(&msg)) {
    remove_direct_move_control(m->get_control());
    return 0;
  }
  if (auto* m = dynamic_cast<SetTimer*>(&msg)) return _timer_manager.add(*m);
  if (auto* m = dynamic_cast<ClearTimer*>(&msg)) return _timer_manager.remove(*m);
  // A new request and a stop end a running edit as a lost focus does.
  if (auto* m = dynamic_cast<TextInputRequest*>(&msg)) {
    // With no edit open this answers -1 and is ignored; otherwise the old requester gets its
    // result before the new field opens.
    end_text_input(true);
    return _text_editor_aptr->begin(*m);
  }
  // Answers -1 when no edit is open.
  if (dynamic_cast<TextInputStop*>(&msg)) return end_text_input(true);
  // The menu back end's own result answers the request and the stop.
  if (auto* m = dynamic_cast<MenuRequest*>(&msg)) return _menu_aptr->popup(*m);
  if (dynamic_cast<MenuStop*>(&msg)) return _menu_aptr->close();
  // Any other up message is not carried out.
  return -1;
}

}  // namespace pengui
