/*
 * Each instance puts a child window over its frame, is listed in a static map under both handles,
 * and serves as the OLE drop target for that window. Messages pass from window_proc to
 * handle_event to handle_input. Input that arrives while the GUI run loop is processing is packed
 * into an event, posted to the view's observer and replayed through dispatch with reposted set;
 * other input is dispatched at once inside a handler pass. The handlers fill the shared _snapshot
 * with key, text, pointer, wheel, button or drop fields and hand it to the view, so fields not set
 * for an event keep their last values. Drag callbacks turn dropped files into file URLs and post
 * them as well.
 */
#include "nuv/ulix/win32/ViewImpl.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "nuv/sys/ThreadMgr.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/txt/fnc.h"
#include "nuv/txt/utf8/fnc.h"
#include "nuv/ulix/Key.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/Window.h"
#include "nuv/ulix/win32/WindowImpl.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

// One window class serves all views. It is registered with the first view and unregistered when
// the last one goes.
const WCHAR kClassName[] = u"Tarvel_Ulix_ViewImpl_Class_Name";
// Capacity, in WCHARs, of the buffer that receives each dropped path's URL.
constexpr DWORD kUrlChars = 2084;

// Seconds within which a second press continues a click series, read once.
double double_click_time() {
  // The setting is in milliseconds, so 500 gives 0.5 seconds. Because it is static, later changes
  // to the setting are not seen.
  static const double seconds = GetDoubleClickTime() / 1000.0;
  return seconds;
}

wexa::Point point_of(LPARAM lparam) {
  // Casting through short keeps negative coordinates. For example, 0xFFFF becomes -1 when a
  // captured pointer is left of or above the view.
  return wexa::Point(static_cast<float>(static_cast<short>(LOWORD(lparam))),
                     static_cast<float>(static_cast<short>(HIWORD(lparam))));
}

bool is_modifier(unsigned vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
      return true;
    default:
      return false;
  }
}

// Ends the pass begun around a message handled outside one, however the
// handler leaves.
class MsgHandlerScope {
 public:
  // Enters a pass on construction and leaves it on destruction.
  MsgHandlerScope() { task::RunLoopGui::use_instance().enter_msg_handler(); }
  ~MsgHandlerScope() { task::RunLoopGui::use_instance().leave_msg_handler(); }
  MsgHandlerScope(const MsgHandlerScope&) = delete;
  MsgHandlerScope& operator=(const MsgHandlerScope&) = delete;
};

}  // namespace

bool ViewImpl::_class_registered = false;
int ViewImpl::_live_count = 0;
std::map<HWND, ViewImpl*> ViewImpl::_impl_map;

ViewImpl::ViewImpl(Window& window, View& view)
    : _window(&window), _view(&view), _parent(window.get_handle()), _render(*this) {
  // Called here so that the setting is read when the first view is made.
  double_click_time();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Registration happens only when no view lives and the class is not already registered.
  if (!_class_registered && _live_count == 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ViewImpl::window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
  }
  const wexa::Size size = get_window_client_size();
  // The child window starts at the frame's size. this goes in as the create parameter so that
  // WM_CREATE can find the object before the user data is set.
  _hwnd = CreateWindowExW(0, kClassName, u"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, static_cast<int>(size.w),
                          static_cast<int>(size.h), _parent, nullptr, instance, this);
  // Throws before any count or map changes, so a failed view leaves no trace in them.
  if (!_hwnd) throw std::runtime_error("nuv::ulix::ViewImpl::ViewImpl(): Cannot create the view's window.");
  ++_live_count;
  _class_registered = true;
  SetWindowLongPtrW(_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  _window->get_impl().add_view(_view);
  _observer.set_process_delegate(util::Delegate::bind<&ViewImpl::process_event>(this));
  task::RunLoopGui::use_instance().add_observer(_observer);
  // The parent entry is overwritten by each new view of the same frame, so find_impl on the frame
  // returns the newest one.
  _impl_map[_hwnd] = this;
  _impl_map[_parent] = this;
}

ViewImpl::~ViewImpl() {
  try {
    _impl_map.erase(_hwnd);
    // A later view of the same window holds the window's entry now.
    auto it = _impl_map.find(_parent);
    // The parent's entry is erased only while it still names this view.
    if (it != _impl_map.end() && it->second == this) _impl_map.erase(it);
    task::RunLoopGui::use_instance().remove_observer(_observer);
    _window->get_impl().remove_view(_view);
    SetWindowLongPtrW(_hwnd, GWLP_USERDATA, 0);
    RevokeDragDrop(_hwnd);
    DestroyWindow(_hwnd);
    --_live_count;
    // If UnregisterClassW fails, the flag stays set, so the next view skips registering again.
    if (_class_registered && _live_count == 0 && UnregisterClassW(kClassName, GetModuleHandleW(nullptr)))
      _class_registered = false;
  } catch (...) {
    // Nothing may leave a destructor.
  }
}

ViewImpl* ViewImpl::find_impl(HWND hwnd) {
  auto it = _impl_map.find(hwnd);
  // Answers null for a handle no view registered.
  return it == _impl_map.end() ? nullptr : it->second;
}

// ---- geometry, focus --------------------------------------------------------

void ViewImpl::set_position(const wexa::Point& position) {
  // Moves the view without resizing it, then marks the whole view for repaint.
  SetWindowPos(_hwnd, nullptr, static_cast<int>(position.x), static_cast<int>(position.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(_hwnd, nullptr, FALSE);
}

wexa::Size ViewImpl::get_size() const {
  RECT r{};
  // The difference of the window rectangle's edges is the outer size, borders included.
  GetWindowRect(_hwnd, &r);
  return wexa::Size(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
}

void ViewImpl::set_size(const wexa::Size& size) {
  SetWindowPos(_hwnd, nullptr, 0, 0, static_cast<int>(size.w), static_cast<int>(size.h),
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(_hwnd, nullptr, FALSE);
}

// The view's initial size, taken from its frame.
wexa::Size ViewImpl::get_window_client_size() const { return _window->get_size(); }

void ViewImpl::show() { ShowWindow(_hwnd, SW_SHOW); }

void ViewImpl::hide() { ShowWindow(_hwnd, SW_HIDE); }

void ViewImpl::take_keyboard_focus() {
  SetFocus(_hwnd);
  // Tells the frame which view holds the focus.
  _window->get_impl().set_focused_view(_view);
}

// With no focus window, keystrokes reach no window of the thread.
void ViewImpl::release_keyboard_focus() { SetFocus(nullptr); }

// ---- render record ------------------------------------------------------------

void ViewImpl::invalidate(const wexa::Rect& rect) { _render.invalidate(rect); }

// Invalidates the whole render area, from the origin to the render's size.
void ViewImpl::invalidate_all() { _render.invalidate(wexa::Rect(wexa::Point(0, 0), _render.get_size())); }

void ViewImpl::activate() { _render.create(); }

void ViewImpl::deactivate() { _render.release(); }

void ViewImpl::render() { _render.render(); }

void ViewImpl::resize_render(const wexa::Size& size) { _render.resize(size); }

// ---- input to the view ----------------------------------------------------------

bool ViewImpl::send_snapshot() { return _view->process_system_event(_snapshot); }

bool ViewImpl::send_key(const Key& key, bool repeat) {
  // Only the key and its action change; the snapshot's other fields keep their last values.
  _snapshot.key = key;
  _snapshot.key_action = repeat ? SystemEvent::KeyAction_REPEATED : SystemEvent::KeyAction_PRESSED;
  return send_snapshot();
}

bool ViewImpl::send_text(const std::string& text) {
  _snapshot.text = text;
  return send_snapshot();
}

// ---- window procedure -----------------------------------------------------------

LRESULT CALLBACK ViewImpl::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The user data is set only after CreateWindowExW returns, so early messages such as WM_CREATE
  // must take the object from the create parameters.
  auto* impl = reinterpret_cast<ViewImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!impl && msg == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    impl = create ? static_cast<ViewImpl*>(create->lpCreateParams) : nullptr;
  }
  if (!impl) return DefWindowProcW(hwnd, msg, wparam, lparam);
#if defined(_MSC_VER)
  // In MSVC builds, a structured exception in a handler is passed to the filter. If the filter
  // chooses to handle it, the message answers 0.
  __try {
    return impl->handle_event(hwnd, msg, wparam, lparam);
  } __except (sys::call_seh_filter(GetExceptionInformation())) {
    return 0;
  }
#else
  return impl->handle_event(hwnd, msg, wparam, lparam);
#endif
}

LRESULT ViewImpl::handle_event(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE: {
      // The view becomes a drop target as soon as its window exists; a failure is logged and the
      // window is still created.
      const HRESULT hr = RegisterDragDrop(hwnd, this);
      if (FAILED(hr))
        util::log_fmt(2, NUV_LOG_SRC, __LINE__, "::RegisterDragDrop failed with error %1%", static_cast<long>(hr));
      return 1;
    }
    case WM_DESTROY:
      RevokeDragDrop(hwnd);
      return 1;
    case WM_PAINT: {
      RECT r{};
      // Hands only the bounding rectangle of the update region to the video thread. Validating it
      // stops the system from sending WM_PAINT again and again.
      if (GetUpdateRect(hwnd, &r, FALSE)) {
        VideoThread::use_instance().invalidate(
            *_view, wexa::Rect(static_cast<float>(r.left), static_cast<float>(r.top),
                               static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)));
        ValidateRect(hwnd, &r);
      }
      return 1;
    }
    case WM_ERASEBKGND:
      // The class sets no background brush, so nothing is erased and the render draws the whole
      // area.
      return 0;
    case WM_UNICHAR:
      // Answering 1 to the probe tells the system this window takes them.
      if (wparam == UNICODE_NOCHAR) return 1;
      return handle_input(hwnd, msg, wparam, lparam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CAPTURECHANGED:
    case WM_MOUSELEAVE:
      return handle_input(hwnd, msg, wparam, lparam);
    default:
      // This range holds the move, button and wheel messages.
      if (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) return handle_input(hwnd, msg, wparam, lparam);
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

LRESULT ViewImpl::handle_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (task::RunLoopGui::use_instance().is_processing()) {
    // The view must not see input in the middle of another event: it comes
    // after the pass, in arrival order.
    task::Event& event = task::take_event("ViewImpl::handle_input");
    // The event holds the type, handle, message, wparam and lparam; process_event pops them in
    // this same order.
    event.push(static_cast<int>(EventType_MESSAGE));
    // As a number: a pointer to the handle's incomplete type brings a type
    // record that some builds fail to link when several sources make it.
    event.push(reinterpret_cast<uintptr_t>(hwnd));
    event.push(static_cast<unsigned int>(msg));
    event.push(static_cast<unsigned int>(wparam));
    event.push(static_cast<long>(lparam));
    _observer.post(event);
    // Answers as handled, and default processing never runs for the deferred message.
    return 0;
  }
  MsgHandlerScope scope;
  return dispatch(false, hwnd, msg, wparam, lparam);
}

LRESULT ViewImpl::dispatch(bool reposted, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return handle_key(reposted, hwnd, msg, wparam, lparam);
    case WM_CHAR:
    case WM_UNICHAR:
      return handle_char(reposted, hwnd, msg, wparam, lparam);
    case WM_MOUSEMOVE:
      handle_move(lparam);
      return 0;
    case WM_MOUSEWHEEL:
      handle_wheel(wparam);
      return 0;
    case WM_CAPTURECHANGED:
      // A lost capture that this view never took is ignored.
      if (!_capturing) return 1;
      _capturing = false;
      _view->user_input_lost();
      return 0;
    case WM_MOUSELEAVE:
      handle_leave();
      return 0;
    default:
      if (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) {
        handle_button(msg, lparam);
        return 0;
      }
      // Other messages answer 1 and get no default processing.
      return 1;
  }
}

// _key_handled carries over to the WM_CHAR that the same key produces, so a key the view took does
// not also arrive as text. Bit 30 of lparam is set on auto-repeat.
LRESULT ViewImpl::handle_key(bool reposted, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  const unsigned vk = static_cast<unsigned>(wparam);
  const Key key = Key::from_virtual_key(vk);
  const bool repeat = ((lparam >> 30) & 1) != 0;
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    // Holding a modifier would otherwise flood the view with presses.
    if (repeat && is_modifier(vk)) _key_handled = true;
    else _key_handled = send_key(key, repeat);
  } else {
    _snapshot.key = key;
    _snapshot.key_action = SystemEvent::KeyAction_RELEASED;
    _key_handled = send_snapshot();
  }
  if (_key_handled) return 0;
  // A replayed message is already finished for the system, so default processing cannot run for
  // it.
  return reposted ? 1 : DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A surrogate pair makes one code point. For example, 0xD83D then 0xDE00 gives 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600.
LRESULT ViewImpl::handle_char(bool reposted, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  bool handled = _key_handled;
  bool taken = false;
  if (!_key_handled) {
    int code = -1;
    if (msg == WM_UNICHAR) {
      code = static_cast<int>(wparam);
      _high_surrogate = 0;
    } else {
      const char16_t unit = static_cast<char16_t>(wparam & 0xFFFF);
      if (unit >= 0xD800 && unit < 0xDC00) {
        // Waits for its second half; a first half that never gets one is
        // dropped.
        _high_surrogate = unit;
        taken = true;
      } else if (unit >= 0xDC00 && unit < 0xE000) {
        // A second half with no first half pending leaves code at -1, so nothing is sent.
        if (_high_surrogate) code = 0x10000 + ((_high_surrogate - 0xD800) << 10) + (unit - 0xDC00);
        _high_surrogate = 0;
      } else {
        code = unit;
        _high_surrogate = 0;
      }
    }
    std::string text;
    // Text is sent only when a code point exists and converts to UTF-8.
    if (code >= 0 && txt::utf8::conv_char_to_str(text, code) == 0) {
      _snapshot.text = text;
      handled = send_snapshot();
    }
  } else {
    _high_surrogate = 0;
  }
  // Cleared after each character, so only one character per handled key is swallowed.
  _key_handled = false;
  if (handled || taken) return 0;
  return reposted ? 1 : DefWindowProcW(hwnd, msg, wparam, lparam);
}

void ViewImpl::handle_move(LPARAM lparam) {
  const wexa::Point position = point_of(lparam);
  _snapshot.position = position;
  send_snapshot();
  // TrackMouseEvent arms a single WM_MOUSELEAVE; handle_leave clears the flag so the next move
  // arms it again.
  if (!_tracking_leave) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = _hwnd;
    track.dwHoverTime = HOVER_DEFAULT;
    TrackMouseEvent(&track);
  }
  _tracking_leave = true;
  _move_pos = position;
}

void ViewImpl::handle_leave() {
  _snapshot.pointer_left = true;
  send_snapshot();
  _tracking_leave = false;
}

void ViewImpl::handle_wheel(WPARAM wparam) {
  // One notch is 120 units, so a high word of 0xFF88, which is -120, gives -1.0. With Shift held,
  // the scroll goes to the horizontal axis.
  const float notches = static_cast<float>(static_cast<short>(HIWORD(wparam)) / 120.0);
  _snapshot.wheel = (wparam & MK_SHIFT) ? wexa::Point(notches, 0) : wexa::Point(0, notches);
  send_snapshot();
}

void ViewImpl::handle_button(UINT msg, LPARAM lparam) {
  // Double-clicks count as presses. Left messages map to 0, right messages to 1 and middle
  // messages to 2.
  const bool press = msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP;
  const int b = msg <= WM_LBUTTONDBLCLK ? 0 : msg <= WM_RBUTTONDBLCLK ? 1 : 2;
  take_keyboard_focus();
  // One bit per button. The capture is taken on the first press and released when every bit is
  // clear.
  if (press) _button_mask |= 1 << b;
  else _button_mask &= ~(1 << b);
  if (_button_mask != 0 && !_capturing) {
    _capturing = true;
    // If the frame is not the foreground window, the view must become active first. If it cannot,
    // the failure is logged and no capture is taken.
    if (GetForegroundWindow() != _parent && !SetActiveWindow(_hwnd)) {
      util::log_fmt(3, NUV_LOG_SRC, __LINE__,
                    "Mouse capture failed because the application window cannot be activated.");
      _capturing = false;
    }
    if (_capturing) SetCapture(_hwnd);
  } else if (_button_mask == 0 && _capturing) {
    _capturing = false;
    ReleaseCapture();
  }
  // The middle button only holds the capture.
  if (b == 2) return;
  if (press) {
    const wexa::Point p = point_of(lparam);
    const double now = sys::TimerReliable::use_instance().get();
    // A press continues the series if it comes within the double-click time and less than 3 pixels
    // from the last press, measured as x plus y distance. For example, (10,10) then (11,11) is 2
    // away and counts 2; (12,11) is 3 away and starts again at 1. _click_pos is shared by both
    // buttons.
    if (now < _click_time[b] + double_click_time() &&
        std::fabs(p.x - _click_pos.x) + std::fabs(p.y - _click_pos.y) < 3)
      _click_count[b] += 1;
    else
      _click_count[b] = 1;
    _click_time[b] = now;
    _click_pos = p;
    // The button slot holds the click count while pressed and 0 after release.
    _snapshot.buttons[b] = _click_count[b];
    _snapshot.position = p;
  } else {
    _snapshot.buttons[b] = 0;
  }
  send_snapshot();
}

// ---- posted events ----------------------------------------------------------------

void ViewImpl::process_event(task::Event& event) {
  switch (event.pop<int>()) {
    case EventType_DRAG_OVER: {
      const wexa::Point position = event.pop<wexa::Point>();
      const DataSPtr data = event.pop<DataSPtr>();
      // A missing or empty payload sends nothing.
      if (!data || data->is_empty()) break;
      _view->set_data(*data);
      _snapshot.position = position;
      send_snapshot();
      break;
    }
    case EventType_DROP: {
      const wexa::Point position = event.pop<wexa::Point>();
      const DataSPtr data = event.pop<DataSPtr>();
      // Where the drop is and the modifiers held go first, as events of
      // their own: each event drops its data when it ends, so the data must
      // be set for the drop's own event alone.
      _snapshot.key.set_shift(GetKeyState(VK_SHIFT) < 0);
      _snapshot.key.set_alt(GetKeyState(VK_MENU) < 0);
      _snapshot.key.set_ctrl(GetKeyState(VK_CONTROL) < 0);
      _snapshot.position = position;
      send_snapshot();
      if (data) _view->set_data(*data);
      _snapshot.dropped = true;
      send_snapshot();
      break;
    }
    case EventType_MESSAGE: {
      const HWND hwnd = reinterpret_cast<HWND>(event.pop<uintptr_t>());
      const unsigned int msg = event.pop<unsigned int>();
      const unsigned int wparam = event.pop<unsigned int>();
      const long lparam = event.pop<long>();
      // Replayed with reposted set, so declined messages answer 1 instead of going to
      // DefWindowProcW.
      dispatch(true, hwnd, msg, wparam, lparam);
      break;
    }
    default:
      break;
  }
}

// ---- drop target ------------------------------------------------------------------

FORMATETC ViewImpl::file_format() {
  // The file-list format of the shell, carried in global memory.
  FORMATETC format{};
  format.cfFormat = CF_HDROP;
  format.ptd = nullptr;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_HGLOBAL;
  return format;
}

// Only IUnknown and IDropTarget are offered, and both are this same object.
HRESULT STDMETHODCALLTYPE ViewImpl::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The count is only kept here; the object lives and dies with its view, not with Release.
ULONG STDMETHODCALLTYPE ViewImpl::AddRef() { return ++_com_refs; }

ULONG STDMETHODCALLTYPE ViewImpl::Release() { return --_com_refs; }

HRESULT STDMETHODCALLTYPE ViewImpl::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  if (!effect || !data) return E_UNEXPECTED;
  FORMATETC format = file_format();
  HRESULT hr = data->QueryGetData(&format);
  // Data with no file list is refused with DROPEFFECT_NONE and the query's own result.
  if (hr != S_OK) {
    *effect = DROPEFFECT_NONE;
    return hr;
  }
  *effect = DROPEFFECT_LINK;
  take_keyboard_focus();
  // Places the frame among non-topmost windows while the drag is over it.
  SetWindowPos(_parent, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  STGMEDIUM medium{};
  hr = data->GetData(&format, &medium);
  if (FAILED(hr)) return hr;
  // The file list is read once on entry and is reused by every DragOver.
  _drag_data = DataSPtr(new Data);
  fill_drag_data(*_drag_data, static_cast<HDROP>(medium.hGlobal));
  ReleaseStgMedium(&medium);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ViewImpl::DragOver(DWORD, POINTL point, DWORD* effect) {
  if (!effect) return E_UNEXPECTED;
  *effect = DROPEFFECT_LINK;
  // Each DragOver posts an event that the view sees on a later run-loop pass.
  post_drag_event("ViewImpl::DragOver", EventType_DRAG_OVER, point, _drag_data);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ViewImpl::DragLeave() {
  _drag_data.release();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ViewImpl::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
  if (!effect || !data) return E_UNEXPECTED;
  // The drop reads the data again rather than reusing what DragEnter read.
  _drag_data.release();
  *effect = DROPEFFECT_NONE;
  FORMATETC format = file_format();
  STGMEDIUM medium{};
  // If the data cannot be read, the drop answers S_OK with no effect and posts nothing.
  if (FAILED(data->GetData(&format, &medium))) return S_OK;
  DataSPtr dropped(new Data);
  fill_drag_data(*dropped, static_cast<HDROP>(medium.hGlobal));
  post_drag_event("ViewImpl::Drop", EventType_DROP, point, dropped);
  // The medium can be released here because fill_drag_data has already copied every path into
  // dropped.
  ReleaseStgMedium(&medium);
  return S_OK;
}

void ViewImpl::post_drag_event(const char* name, EventType type, POINTL point, const DataSPtr& data) {
  POINT p{point.x, point.y};
  // Turns screen coordinates into the view's client coordinates.
  ScreenToClient(_hwnd, &p);
  task::Event& event = task::take_event(name);
  event.push(static_cast<int>(type));
  event.push(wexa::Point(static_cast<float>(p.x), static_cast<float>(p.y)));
  event.push(data);
  _observer.post(event);
}

void ViewImpl::fill_drag_data(Data& data, HDROP hdrop) {
  // Index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(hdrop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(hdrop, i, nullptr, 0);
    // The length leaves out the terminating zero, so the buffer gets one more character.
    std::u16string path(static_cast<size_t>(length) + 1, u'\0');
    const UINT got = DragQueryFileW(hdrop, i, path.data(), length + 1);
    if (got == 0) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "fill_drag_data(): DragQueryFileW returned %1% while querying for the #%2% filename data.",
                    got, i);
      continue;
    }
    path.resize(got);
    WCHAR url[kUrlChars] = {};
    DWORD url_chars = kUrlChars;
    // Turns each path into a file URL; a path that fails is logged and skipped.
    const HRESULT hr = UrlCreateFromPathW(path.c_str(), url, &url_chars, 0);
    if (hr != S_OK && hr != S_FALSE) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__, "fill_drag_data(): UrlCreateFromPathW failed, returned %1%.",
                    static_cast<long>(hr));
      continue;
    }
    std::string utf8;
    if (txt::conv_utf16_to_utf8(utf8, url) != 0) continue;
    Data::Bytes bytes(utf8.begin(), utf8.end());
    // The stored bytes end with a zero, and each file becomes one item of the data.
    bytes.push_back(0);
    data.add_item()[Data::TYPE_FILE_URL] = bytes;
  }
}

}  // namespace nuv::ulix
