/*
 * Windows back end of a top-level window, sharing one window class among all instances through a
 * registration flag and a live count. The style set-ups only gather bits in `_style` and
 * `_ex_style` until `create` makes the native window and stores `this` in its user data.
 * `window_proc` reads that pointer back to route messages to `handle_event`, and the destructor
 * clears it before destroying the window. `handle_event` keeps the cached client size and the
 * views in step with sizing, gives focus back to the focused view on activation, and passes close,
 * menu and clipboard messages on. An application deactivation that arrives during a run-loop pass
 * is packed into an event and replayed through `process_event` after the pass.
 */
#include "nuv/ulix/win32/WindowImpl.h"

#include <cfloat>
#include <vector>

#include "nuv/math/fnc.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/txt/fnc.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/MenuBarImpl.h"
#include "nuv/ulix/win32/ScreensImpl.h"
#include "nuv/ulix/win32/ViewImpl.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {
namespace {

const WCHAR kClassName[] = u"Tarvel_Ulix_WindowImpl_Class_Name";
const char16_t kDefaultTitle[] = u"Careless programmers neglected to affect a title to this window.";
// The brush of the application workspace colour (COLOR_APPWORKSPACE + 1).
constexpr INT_PTR kBackgroundBrush = 13;

// Shared by every window of the class; GUI thread only.
bool g_class_registered = false;
int g_live_count = 0;

RECT window_rect(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return rect;
}

}  // namespace

// The observer joins the GUI run loop here so that activation messages re-posted by `handle_event`
// come back through `process_event`.
WindowImpl::WindowImpl(Window& window)
    : _window(&window), _max_size(FLT_MAX, FLT_MAX), _title(kDefaultTitle), _observer("ulix::WindowImpl") {
  _observer.set_process_delegate(util::Delegate::bind<&WindowImpl::process_event>(this));
  task::RunLoopGui::use_instance().add_observer(_observer);
  // The class is registered only while the flag is clear and no window is counted. `create` sets
  // the flag, and the last counted window clears it in the destructor once unregistration
  // succeeds.
  if (!g_class_registered && g_live_count == 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // `CS_DBLCLKS` lets windows of this class receive double-click messages.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WindowImpl::window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(kBackgroundBrush);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
  }
}

WindowImpl::~WindowImpl() {
  try {
    // The observer is removed only when it is still attached to a loop.
    if (task::RunLoopBase* loop = _observer.get_run_loop()) loop->remove_observer(_observer);
    if (_menu_attached) MenuBarImpl::use_instance().detach(_hwnd);
    if (_hwnd) {
      // Messages sent while the window goes find no back end.
      SetWindowLongPtrW(_hwnd, GWLP_USERDATA, 0);
      DestroyWindow(_hwnd);
      _hwnd = nullptr;
    }
    // Only a window that went through `create` is counted, so a window that was never created
    // leaves the count unchanged.
    if (_counted) --g_live_count;
    // The flag drops only when `UnregisterClassW` succeeds. Otherwise it stays set, and later
    // constructors do not register the class again.
    if (g_class_registered && g_live_count == 0 && UnregisterClassW(kClassName, GetModuleHandleW(nullptr)))
      g_class_registered = false;
  } catch (...) {
    // A window going away has nobody left to report to.
  }
}

// On a live window, the caption, system menu and sizing frame are added to the live style and the
// frame is redrawn. Before `create`, only the caption and system menu go into `_style`. The
// extended style is stored either way but takes effect only at creation.
void WindowImpl::set_style_framed() {
  if (_hwnd) {
    SetWindowLongPtrW(_hwnd, GWL_STYLE,
                      GetWindowLongPtrW(_hwnd, GWL_STYLE) | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    refresh_frame();
  } else {
    _style |= WS_CAPTION | WS_SYSMENU;
  }
  _ex_style = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
}

// The owner becomes the parent handle given to `CreateWindowExW`.
void WindowImpl::set_style_owned_tool(HWND owner) {
  _style |= WS_CAPTION | WS_SYSMENU;
  _ex_style = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW;
  _parent = owner;
}

void WindowImpl::set_style_floating_tool() {
  _style |= WS_CAPTION | WS_SYSMENU;
  _ex_style = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void WindowImpl::set_style_floating_bare() { _ex_style = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST; }

// Only the live style loses the caption and frame, so `_style` keeps any bits set before.
void WindowImpl::set_style_bare() {
  if (_hwnd) {
    SetWindowLongPtrW(_hwnd, GWL_STYLE,
                      GetWindowLongPtrW(_hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME));
    refresh_frame();
  }
  _ex_style = 0;
}

void WindowImpl::set_style_dialog() { _ex_style = WS_EX_DLGMODALFRAME; }

void WindowImpl::clear_ex_style() { _ex_style = 0; }

// True only when the extended style is exactly the pair that `set_style_framed` stores. Any later
// set-up, such as `set_style_bare`, makes it false.
bool WindowImpl::is_framed() const { return _ex_style == (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE); }

// Options only add bits. Once set, nothing here removes them.
void WindowImpl::set_options(bool, bool maximize, bool minimize, bool resize) {
  if (maximize) _style |= WS_MAXIMIZEBOX;
  if (minimize) _style |= WS_MINIMIZEBOX;
  if (resize) _style |= WS_THICKFRAME;
}

void WindowImpl::create() {
  // `WS_CLIPCHILDREN` keeps this window's painting out of its child windows.
  _style |= WS_CLIPCHILDREN;
  // The window is counted before creation, so the destructor balances the count even when creation
  // fails.
  ++g_live_count;
  _counted = true;
  g_class_registered = true;
  _hwnd = CreateWindowExW(_ex_style, kClassName, _title.c_str(), _style, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, _parent,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!_hwnd) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "create(): Cannot create the window. Returned Windows error code 0x%1rm8w0X%.",
                  static_cast<unsigned int>(GetLastError()));
    return;
  }
  // Messages sent during `CreateWindowExW` arrive before this pointer is stored and go to
  // `DefWindowProcW`.
  SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (!(_style & WS_CAPTION)) {
    // Windows gives overlapped windows a caption of their own.
    SetWindowLongPtrW(_hwnd, GWL_STYLE, GetWindowLongPtrW(_hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION));
    refresh_frame();
  }
  // The cached client size starts from the new window. After this, `WM_SIZE` and `WM_SIZING` keep
  // it current.
  update_client_size();
}

void WindowImpl::refresh_frame() {
  SetWindowPos(_hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void WindowImpl::hide() { ShowWindow(_hwnd, SW_HIDE); }

void WindowImpl::minimize() { ShowWindow(_hwnd, SW_MINIMIZE); }

void WindowImpl::set_position(const wexa::Point& position) {
  SetWindowPos(_hwnd, nullptr, static_cast<int>(position.x), static_cast<int>(position.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

wexa::Point WindowImpl::get_position() const {
  const RECT rect = window_rect(_hwnd);
  return wexa::Point(static_cast<float>(rect.left), static_cast<float>(rect.top));
}

wexa::Point WindowImpl::get_client_origin() const {
  POINT origin{0, 0};
  ClientToScreen(_hwnd, &origin);
  return wexa::Point(static_cast<float>(origin.x), static_cast<float>(origin.y));
}

// The client rectangle is grown by the live frame, menu and extended style into the outer size.
// For example, if the frame adds 8 on each side and 31 on top, a 500x350 client becomes {-8, -31,
// 508, 358}, an outer size of 516x389.
void WindowImpl::set_client_size(const wexa::Size& size) {
  RECT rect{0, 0, static_cast<LONG>(size.w), static_cast<LONG>(size.h)};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrW(_hwnd, GWL_STYLE)), GetMenu(_hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongPtrW(_hwnd, GWL_EXSTYLE)));
  SetWindowPos(_hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
}

void WindowImpl::update_client_size() {
  RECT rect{};
  GetClientRect(_hwnd, &rect);
  _client_size = wexa::Size(static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
}

void WindowImpl::fill_screen() {
  const wexa::Rect area = ScreensImpl().get_main_screen();
  MoveWindow(_hwnd, static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w),
             static_cast<int>(area.h), TRUE);
}

void WindowImpl::center(Window* parent, bool on_screen) { place(parent, on_screen, false); }

void WindowImpl::place_third(Window* parent, bool on_screen) { place(parent, on_screen, true); }

// The window keeps its size and only its top-left corner is computed. For example, with a parent
// at {100, 100, 900, 700} and an own size of 400x300, x is 500 - 200 = 300. Centred, y is 400 -
// 150 = 250; at a third, y is 600 / 3 + 100 - 150 = 150.
void WindowImpl::place(Window* parent, bool on_screen, bool third) {
  const RECT own = window_rect(_hwnd);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  int x = 0;
  int y = 0;
  if (parent && !on_screen) {
    const RECT p = window_rect(parent->get_handle());
    x = (p.left + p.right) / 2 - width / 2;
    y = third ? (p.bottom - p.top) / 3 + p.top - height / 2 : (p.top + p.bottom) / 2 - height / 2;
  } else {
    // Centring on a parent's screen uses the full-screen client area.
    const bool full = parent && !third;
    const int cx = GetSystemMetrics(full ? SM_CXFULLSCREEN : SM_CXSCREEN);
    const int cy = GetSystemMetrics(full ? SM_CYFULLSCREEN : SM_CYSCREEN);
    // On the screen, x is half the screen width minus half the window width.
    x = cx / 2 - width / 2;
    y = third ? cy / 3 - height / 2 : cy / 2 - height / 2;
  }
  MoveWindow(_hwnd, x, y, width, height, TRUE);
}

// The limits are stored unchecked and take effect only in `WM_SIZING`.
void WindowImpl::set_size_limits(const wexa::Size& min_size, const wexa::Size& max_size) {
  _min_size = min_size;
  _max_size = max_size;
}

void WindowImpl::set_title(const std::string& title) {
  std::u16string wide;
  // A non-zero answer from the conversion means failure, and the current title is kept.
  if (txt::conv_utf8_to_utf16(wide, title.c_str()) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "set_title(): cannot convert the window title to UTF-16.");
    return;
  }
  _title = wide;
  apply_title();
}

void WindowImpl::set_modified(bool modified) {
  _modified = modified;
  apply_title();
}

void WindowImpl::apply_title() {
  // A modified window shows its title with a "* " prefix.
  const std::u16string shown = _modified ? u"* " + _title : _title;
  SetWindowTextW(_hwnd, shown.c_str());
}

void WindowImpl::attach_menu_bar() {
  MenuBarImpl::use_instance().attach(_hwnd);
  _menu_attached = true;
}

// A set, so adding the same view twice keeps one entry.
void WindowImpl::add_view(View* view) { _views.insert(view); }

void WindowImpl::remove_view(View* view) {
  _views.erase(view);
  // Clearing the focus here stops `WM_ACTIVATE` from focusing a view that has left the window.
  if (_focused_view == view) _focused_view = nullptr;
}

void WindowImpl::notify_views_resized() {
  // Views are visited in pointer order, the order of the set.
  for (View* view : _views) view->update_auto_size();
}

// Before `create` stores the pointer, and after the destructor clears it, messages get default
// processing. Under MSVC, a structured exception raised by the handler goes to
// `sys::call_seh_filter`, and when the filter handles it the message answers 0.
LRESULT CALLBACK WindowImpl::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* impl = reinterpret_cast<WindowImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!impl) return DefWindowProcW(hwnd, message, wparam, lparam);
#if defined(_MSC_VER)
  __try {
    return impl->handle_event(hwnd, message, wparam, lparam);
  } __except (sys::call_seh_filter(GetExceptionInformation())) {
    return 0;
  }
#else
  return impl->handle_event(hwnd, message, wparam, lparam);
#endif
}

LRESULT WindowImpl::handle_event(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // The size is recached first so that views sizing themselves read the new client size.
      update_client_size();
      notify_views_resized();
      return 0;
    case WM_ACTIVATE:
      // The view gets focus back only on activation (not `WA_INACTIVE`) of a window that is not
      // minimized (high word 0), and only while the focused view is still in the set.
      if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0 && _focused_view && _views.count(_focused_view))
        _focused_view->get_impl().take_keyboard_focus();
      return 0;
    case WM_CLOSE:
      // Answering 0 keeps `DefWindowProcW` from destroying the window. Closing is up to the
      // `Window`.
      _window->request_close();
      return 0;
    // The background erase is skipped.
    case WM_ERASEBKGND: return 0;
    case WM_ACTIVATEAPP: {
      task::RunLoopGui& loop = task::RunLoopGui::use_instance();
      if (loop.is_processing()) {
        // Views take no input in the middle of a pass: handled after it.
        task::Event& event = task::take_event("nuv::ulix::WindowImpl::handle_event");
        // As an untyped pointer: the window type is incomplete, and its
        // type record emitted here clashes with the view back end's under
        // the undefined-behaviour sanitizer.
        event.push(static_cast<void*>(hwnd));
        // The values are pushed in the same order that `process_event` pops them: handle, message,
        // wparam, lparam.
        event.push(static_cast<unsigned int>(message));
        event.push(static_cast<unsigned int>(wparam));
        event.push(static_cast<long>(lparam));
        _observer.post(event);
        return 0;
      }
      // The handler mark is left only when this call entered it.
      const bool entered = loop.enter_msg_handler();
      const LRESULT result = handle_app_activation(false, hwnd, message, wparam, lparam);
      if (entered) loop.leave_msg_handler();
      return result;
    }
    case WM_COMMAND:
      // A menu or an accelerator; a control's notice goes on.
      if (lparam == 0 && MenuBarImpl::use_instance().run_command(LOWORD(wparam), HIWORD(wparam) == 1)) return 1;
      break;
    case WM_SIZING: {
      // `lparam` points at the proposed window rectangle, which is edited in place. Answering 1
      // tells Windows the rectangle was changed.
      const bool changed = apply_size_limits(*reinterpret_cast<RECT*>(lparam));
      update_client_size();
      notify_views_resized();
      if (changed) return 1;
      break;
    }
    case WM_CUT:
      // The clipboard messages run as the menu bar's standard commands. One that is not run falls
      // through to default processing.
      if (MenuBarImpl::use_instance().run_std_command(MenuItem::StdId_CUT, true)) return 1;
      break;
    case WM_COPY:
      if (MenuBarImpl::use_instance().run_std_command(MenuItem::StdId_COPY, true)) return 1;
      break;
    case WM_PASTE:
      if (MenuBarImpl::use_instance().run_std_command(MenuItem::StdId_PASTE, true)) return 1;
      break;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Only the right and bottom edges move. The maximum is tested after the minimum, so when the
// minimum exceeds the maximum, the maximum wins. For example, with limits of 320 to 1600, a
// proposed width of 250 gets right = left + 320.
bool WindowImpl::apply_size_limits(RECT& rect) const {
  bool changed = false;
  if (_min_size.w > static_cast<float>(rect.right - rect.left)) {
    rect.right = rect.left + math::round_int(_min_size.w);
    changed = true;
  }
  // `_max_size` starts at `FLT_MAX`, so there is no upper limit until one is set.
  if (_max_size.w < static_cast<float>(rect.right - rect.left)) {
    rect.right = rect.left + math::round_int(_max_size.w);
    changed = true;
  }
  if (_min_size.h > static_cast<float>(rect.bottom - rect.top)) {
    rect.bottom = rect.top + math::round_int(_min_size.h);
    changed = true;
  }
  if (_max_size.h < static_cast<float>(rect.bottom - rect.top)) {
    rect.bottom = rect.top + math::round_int(_max_size.h);
    changed = true;
  }
  return changed;
}

LRESULT WindowImpl::handle_app_activation(bool, HWND, UINT message, WPARAM wparam, LPARAM) {
  // Only deactivation (wparam 0) acts. Activation and any other message answer 0 with nothing
  // done.
  if (message != WM_ACTIVATEAPP || wparam != 0) return 0;
  // The user switched away: held buttons and captures are dropped. A view
  // that a handler removes meanwhile is skipped.
  const std::vector<View*> views(_views.begin(), _views.end());
  for (View* view : views)
    if (_views.count(view)) view->user_input_lost();
  return 0;
}

// The four values come back in push order, and the call is marked as re-posted.
int WindowImpl::process_event(task::Event& event) {
  // A wrong type is logged by the read; the values are used as read.
  const HWND hwnd = static_cast<HWND>(event.pop<void*>());
  const unsigned int message = event.pop<unsigned int>();
  const unsigned int wparam = event.pop<unsigned int>();
  const long lparam = event.pop<long>();
  handle_app_activation(true, hwnd, message, wparam, lparam);
  return 0;
}

}  // namespace nuv::ulix
