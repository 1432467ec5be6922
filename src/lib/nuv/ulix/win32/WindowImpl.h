// The Windows back end of a top-level window: the style chosen before the
// native window exists, the title, the size limits of interactive sizing,
// placement, the views shown in the window, and the window procedure, which
// also routes menu commands and the clipboard messages to the menu bar.
// Held by its `Window`; GUI thread only.
//
//   WindowImpl& impl = window.get_impl();
//   impl.set_size_limits(wexa::Size(320, 200), wexa::Size(1600, 1200));
//   impl.place_third(&parent, false);      // over the parent, at a third of its height
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "nuv/task/Observer.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Size.h"

namespace nuv::task {
class Event;
}

namespace nuv::ulix {

class View;
class Window;

class WindowImpl {
 public:
  explicit WindowImpl(Window& window);
  virtual ~WindowImpl();
  WindowImpl(const WindowImpl&) = delete;
  WindowImpl& operator=(const WindowImpl&) = delete;

  // Style set-ups, before `create` (framed and bare also act on a live window).
  void set_style_framed();
  void set_style_owned_tool(HWND owner);
  void set_style_floating_tool();
  void set_style_floating_bare();
  void set_style_bare();
  void set_style_dialog();
  void clear_ex_style();
  bool is_framed() const;
  // The first flag has no effect on this platform.
  void set_options(bool unused, bool maximize, bool minimize, bool resize);
  // Makes the native window, hidden, at (0, 0) with the default size.
  void create();

  void hide();
  void minimize();
  void set_position(const wexa::Point& position);
  wexa::Point get_position() const;
  wexa::Point get_client_origin() const;
  // The outer size follows from the live style, extended style and menu.
  void set_client_size(const wexa::Size& size);
  const wexa::Size& get_client_size() const { return _client_size; }
  void update_client_size();
  void fill_screen();
  // Without a parent, or with on_screen, the screen is the reference.
  void center(Window* parent, bool on_screen);
  void place_third(Window* parent, bool on_screen);
  // Limits of the whole window rectangle, frame included.
  void set_size_limits(const wexa::Size& min_size, const wexa::Size& max_size);
  const wexa::Size& get_min_size() const { return _min_size; }
  const wexa::Size& get_max_size() const { return _max_size; }

  // UTF-8; a text that is not valid UTF-8 is logged and the title kept.
  void set_title(const std::string& title);
  const std::u16string& get_title() const { return _title; }
  void set_modified(bool modified);
  bool is_modified() const { return _modified; }
  void apply_title();

  void attach_menu_bar();
  bool is_menu_attached() const { return _menu_attached; }

  // The views shown in the window, kept by their back ends.
  void add_view(View* view);
  void remove_view(View* view);
  void set_focused_view(View* view) { _focused_view = view; }
  View* get_focused_view() const { return _focused_view; }
  const std::set<View*>& get_views() const { return _views; }
  // Every view that follows the window's size takes the client size.
  void notify_views_resized();

  HWND get_hwnd() const { return _hwnd; }
  DWORD get_style() const { return _style; }
  DWORD get_ex_style() const { return _ex_style; }
  Window& get_window() const { return *_window; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_event(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_app_activation(bool reposted, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Answers whether the proposed rectangle was changed.
  bool apply_size_limits(RECT& rect) const;
  void place(Window* parent, bool on_screen, bool third);
  void refresh_frame();
  int process_event(task::Event& event);

  Window* _window;
  wexa::Size _min_size;
  wexa::Size _max_size;
  wexa::Size _client_size;
  std::set<View*> _views;
  DWORD _style = 0;
  DWORD _ex_style = 0;
  HWND _hwnd = nullptr;
  HWND _parent = nullptr;
  bool _menu_attached = false;
  bool _modified = false;
  bool _counted = false;
  std::u16string _title;
  task::Observer _observer;
  View* _focused_view = nullptr;
};

}  // namespace nuv::ulix
