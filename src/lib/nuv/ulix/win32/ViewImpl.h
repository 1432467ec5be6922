// The Windows back end of one View: the view's child window inside its
// top-level window, the translation of the child window's input messages
// into input snapshots for the view (click counts, mouse capture, keys and
// characters, wheel, pointer leaving), input that arrives during a run-loop
// pass re-posted to after it, files dropped on the view as one data event,
// paint requests handed to the render thread, and the view's render record.
// A process-wide map finds the back end of a child or top-level window.
//
//   ViewImpl impl(window, view);          // inside View's constructor
//   impl.set_size(wexa::Size(500, 350));
//   ViewImpl* found = ViewImpl::find_impl(window.get_handle());
#pragma once

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <map>
#include <string>

#include "nuv/sys/win32/LocalUseOle.h"
#include "nuv/task/Observer.h"
#include "nuv/ulix/Data.h"
#include "nuv/ulix/SystemEvent.h"
#include "nuv/ulix/directx/ViewImplDirectX.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::task {
class Event;
}

namespace nuv::ulix {

class Key;
class View;
class Window;

class ViewImpl : public IDropTarget {
 public:
  // Opcodes of the events posted to the back end's own observer.
  enum EventType { EventType_DRAG_OVER = 0, EventType_DROP, EventType_MESSAGE };

  // The child window fills the window's client area; the view joins the
  // window's view set.
  ViewImpl(Window& window, View& view);
  ViewImpl(const ViewImpl&) = delete;
  ViewImpl& operator=(const ViewImpl&) = delete;
  virtual ~ViewImpl();

  // IUnknown and IDropTarget. The view owns the object: the count never
  // deletes it.
  STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(DragEnter)(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  STDMETHOD(DragOver)(DWORD keys, POINTL point, DWORD* effect) override;
  STDMETHOD(DragLeave)() override;
  STDMETHOD(Drop)(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  HWND get_hwnd() const { return _hwnd; }
  HWND get_parent_hwnd() const { return _parent; }
  View& get_view() const { return *_view; }
  Window& get_window() const { return *_window; }

  void set_position(const wexa::Point& position);
  wexa::Size get_size() const;
  void set_size(const wexa::Size& size);
  // The window's client size as its front last measured it.
  wexa::Size get_window_client_size() const;
  void show();
  void hide();
  void take_keyboard_focus();
  void release_keyboard_focus();

  // Render thread: the render record's dirty list.
  void invalidate(const wexa::Rect& rect);
  void invalidate_all();
  // Render thread: the render record's engine made, released, drawn, sized.
  void activate();
  void deactivate();
  void render();
  void resize_render(const wexa::Size& size);
  ViewImplDirectX& use_render() { return _render; }
  const ViewImplDirectX& use_render() const { return _render; }

  // A key or text handed to the view as if typed; whether it was handled.
  bool send_key(const Key& key, bool repeat);
  bool send_text(const std::string& text);

  // The back end of a child window or of the top-level window that holds
  // it; null when there is none.
  static ViewImpl* find_impl(HWND hwnd);

  // The window procedure's work, behind its guard.
  LRESULT handle_event(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT handle_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT dispatch(bool reposted, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT handle_key(bool reposted, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT handle_char(bool reposted, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  void handle_move(LPARAM lparam);
  void handle_leave();
  void handle_wheel(WPARAM wparam);
  void handle_button(UINT msg, LPARAM lparam);
  void process_event(task::Event& event);
  // A drag position (screen coordinates) and its data for the view, after
  // the current event.
  void post_drag_event(const char* name, EventType type, POINTL point, const DataSPtr& data);
  static void fill_drag_data(Data& data, HDROP hdrop);
  static FORMATETC file_format();
  bool send_snapshot();

  Window* _window;
  View* _view;
  HWND _parent;
  HWND _hwnd = nullptr;
  wexa::Point _move_pos{-1, -1};
  wexa::Point _click_pos{-1, -1};
  bool _tracking_leave = false;
  ViewImplDirectX _render;
  bool _key_handled = false;
  int _button_mask = 0;
  bool _capturing = false;
  int _click_count[3] = {0, 0, 0};
  double _click_time[3] = {0, 0, 0};
  // The first half of a character beyond U+FFFF, waiting for its second.
  char16_t _high_surrogate = 0;
  task::Observer _observer{"ulix::ViewImpl"};
  sys::win32::LocalUseOle _ole{false};
  ULONG _com_refs = 0;
  DataSPtr _drag_data;
  SystemEvent _snapshot;

  static bool _class_registered;
  static int _live_count;
  static std::map<HWND, ViewImpl*> _impl_map;
};

}  // namespace nuv::ulix
