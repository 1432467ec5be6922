// The content of one top-level window: its child window (the back end), the
// root of its input tree, the one reused event record, the mouse-capture and
// keyboard-focus paths, the passes by which input enters the tree, the GUI
// tick that serves the view's timers and the link to the render thread,
// which draws the view's drawer into its dirty rectangles.
//
//   nuv::ulix::View view(window);        // the render thread must run
//   view.get_root().push_back(*button);
//   view.set_drawer(primitive);          // drawn on the render thread
//
// A view made without a window has only the input tree, driven by calls:
//
//   nuv::ulix::View view;
//   view.mouse_moved(wexa::Point(12, 8), wexa::Point(1, 0));
//   view.mouse_pressed(1, 1);
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nuv/sys/ThreadSync.h"
#include "nuv/task/Observer.h"
#include "nuv/task/Timer.h"
#include "nuv/ulix/Event.h"
#include "nuv/ulix/Frame.h"
#include "nuv/ulix/SystemEventMgr.h"
#include "nuv/ulix/TimerManager.h"
#include "nuv/util/Delegate.h"
#include "nuv/wexa/Size.h"

namespace nuv::task {
class Event;
}

namespace nuv::ulix {

class GraphicContextInterface;
class Primitive;
class ViewImpl;
class ViewImplDirectX;
class Window;

class View {
 public:
  enum PostponedEventType {
    PostponedEventType_CONDUCT_CHANGED = 0,
    PostponedEventType_CUSTOM,
    PostponedEventType_KEYBOARD_FOCUS,
    PostponedEventType_MOUSE_CAPTURE,
    PostponedEventType_LAYOUT_CHANGED
  };

  class EventListener {
   public:
    virtual ~EventListener() = default;
    virtual void event_started() = 0;
    virtual void event_ended() = 0;
  };
  class TimeListener {
   public:
    virtual ~TimeListener() = default;
    virtual void time_changed(double time) = 0;
  };

  // Without a window: the input tree alone.
  View();
  // On a window, filling its client area; waits until the render thread has
  // made the view's render record.
  explicit View(Window& window);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Frame& get_root() { return *_root; }
  Event& use_event() { return _event; }
  Window& get_window() const { return *_window; }
  bool has_impl() const { return _impl != nullptr; }
  ViewImpl& get_impl() const { return *_impl; }

  void add_event_listener(int key, EventListener& listener) { _event_listeners[key] = &listener; }
  void remove_event_listener(int key) { _event_listeners.erase(key); }
  void add_time_listener(int key, TimeListener& listener) { _time_listeners[key] = &listener; }
  void remove_time_listener(int key) { _time_listeners.erase(key); }

  void begin_event();
  void end_event();
  bool is_in_event() const { return _in_event; }
  // The event's time during an event, else the process clock.
  double now() const;

  // Input, each one complete event. The keyboard ones answer whether the
  // event was caught.
  void mouse_moved(const wexa::Point& location, const wexa::Point& delta);
  void mouse_left(const wexa::Point& location, const wexa::Point& delta);
  void mouse_pressed(int button, int click_count);
  void mouse_released(int button);
  void mouse_wheel(const wexa::Point& delta);
  void data_moved(const wexa::Point& location, const wexa::Point& delta);
  void set_data(const Data& data) { _event.use_data() = data; }
  bool key_pressed(const Key& key);
  bool key_repeated(const Key& key);
  bool key_released(const Key& key);
  bool characters(const std::string& text);
  void user_input_lost();
  void window_focus_lost();
  void window_size_changed();
  // Turns a changed input snapshot into events; whether a key or text
  // event was caught.
  bool process_system_event(SystemEvent& snapshot);

  // The view's size (its child window's); the root frame follows it.
  wexa::Size get_size() const;
  void set_size(const wexa::Size& size);
  void set_position(const wexa::Point& position);
  void set_size_changed(const util::Delegate& delegate) { _size_changed = delegate; }
  void set_auto_size(bool auto_size) { _auto_size = auto_size; }
  bool is_auto_size() const { return _auto_size; }
  // With auto size, the view takes its window's client size (the window
  // calls it when it is resized).
  void update_auto_size();
  void show();
  void hide();

  // The object the render thread draws; held, not owned. Any thread may
  // set it while the render thread draws.
  void set_drawer(Primitive& drawer) { _drawer.store(&drawer); }
  void clear_drawer() { _drawer.store(nullptr); }
  Primitive* get_drawer() const { return _drawer.load(); }
  // Render thread: the drawer draws into the context.
  void draw(GraphicContextInterface& gc);

  // Timers requested by frames, served at every GUI tick.
  void add_timer(const util::Delegate& delegate);
  void add_timer(const util::Delegate& delegate, double delay);
  void remove_timer(const util::Delegate& delegate);
  void remove_frame_timers(Frame& frame);
  // One GUI tick: serves the due timers in an event of their own.
  void process_gui_timer();

  // Capture and focus.
  void capture_mouse_path();
  void release_mouse_capture();
  void capture_keyboard_path();
  void release_keyboard_focus();
  Frame* get_mouse_capture_holder() const { return _capture_path.empty() ? nullptr : _capture_path.back().first; }
  Frame* get_keyboard_focus_holder() const { return _focus_path.empty() ? nullptr : _focus_path.back().first; }
  const Event::Path& use_capture_path() const { return _capture_path; }
  const Event::Path& use_focus_path() const { return _focus_path; }
  void give_mouse_capture(Frame& frame);
  void give_keyboard_focus(Frame& frame);
  void forget_frame(Frame& frame);

  // Render thread: the back end's render record is made and released
  // here; each end signals the handshake the GUI thread waits on.
  void activate_on_render_thread();
  void deactivate_on_render_thread();
  void signal_added() { _add_sync.signal(1); }
  // GUI thread: waits without limit for the render thread's answer.
  void wait_added() { _add_sync.wait(-1); }
  void wait_removed() { _remove_sync.wait(-1); }
  // Render thread: one frame of the view, and its new size.
  void render();
  void resize_render(const wexa::Size& size);
  // Render thread: the area clipped to the view, rounded out to whole
  // pixels, joins the render record's dirty list.
  void invalidate(const wexa::Rect& rect);

  void notify_layout_changed();
  // Runs the operations postponed to after the current event, in posting
  // order. A view on a window has them run by the GUI run loop.
  void process_postponed();
  bool has_postponed() const { return !_postponed.empty(); }

 private:
  struct Postponed {
    int _code;
    Frame* _frame;
  };

  void post_postponed(const Postponed& op, const char* name);
  // The GUI run loop hands one posted operation.
  void process_postponed_event(task::Event& event);

  void dispatch_mouse_event();
  void dispatch_keyboard_event();
  void run_passes(const Event::Path& pass0_path);
  void walk_from_root();
  bool key_event(int type, const Key& key);
  void run_postponed(const Postponed& op);

  task::Observer _observer{"nuv.ulix.View.postponed"};
  task::Timer _gui_timer{"nuv.ulix.View.gui_timer"};
  std::atomic<Primitive*> _drawer{nullptr};
  Window* _window = nullptr;
  std::unique_ptr<ViewImpl> _impl;
  std::atomic<ViewImplDirectX*> _render_record{nullptr};
  Frame* _root = nullptr;
  bool _in_event = false;
  Event _event;
  Event::Path _capture_path;
  Event::Path _focus_path;
  double _time_cache = 0;
  bool _time_cache_valid = false;
  std::map<int, TimeListener*> _time_listeners;
  std::map<int, EventListener*> _event_listeners;
  bool _layout_pending = false;
  std::deque<Postponed> _postponed;
  TimerManager _timer_mgr;
  SystemEventMgr _system_event_mgr{*this};
  bool _auto_size = true;
  wexa::Size _size;
  util::Delegate _size_changed;
  sys::ThreadSync _add_sync;
  sys::ThreadSync _remove_sync;
};

}  // namespace nuv::ulix
