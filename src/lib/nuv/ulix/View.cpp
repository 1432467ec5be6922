/*
 * Input dispatch, postponed operations and the link to the render thread for one view. Each input
 * method brackets its work with begin_event and end_event, which reset the one shared _event, fix
 * the time that now() reports and notify listeners. The event then walks the frame tree from _root
 * in up to three passes. Capture, focus and layout requests are queued in _postponed and each runs
 * later in an event of its own, either through the GUI run loop or through process_postponed. On a
 * window, the constructor and destructor handshake with the render thread, which reaches the back
 * end only through _render_record.
 */
#include "nuv/ulix/View.h"

#include <algorithm>
#include <cmath>

#include "nuv/sys/TimerReliable.h"
#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/ulix/Application.h"
#include "nuv/ulix/FrameBin.h"
#include "nuv/ulix/Primitive.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/directx/ViewImplDirectX.h"
#include "nuv/ulix/win32/ViewImpl.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

// 15 ticks a second, about 66.7 ms between timer servings.
constexpr double GUI_TICK_PERIOD = 1.0 / 15;

}  // namespace

View::View() {
  _root = new Frame("root");
  _root->set_view_root(*this);
  notify_layout_changed();
}

View::View(Window& window) : _window(&window) {
  _impl = std::make_unique<ViewImpl>(window, *this);
  VideoThread& video = VideoThread::use_instance();
  // add posts ADD then UPDATE. wait_added blocks until the render thread has served ADD, so the
  // constructor never returns unless the render thread runs.
  video.add(*this);
  wait_added();
  _root = new Frame("root");
  _root->set_view_root(*this);
  _impl->set_position(wexa::Point(0, 0));
  video.update(*this);
  notify_layout_changed();
  if (_auto_size) set_size(_impl->get_window_client_size());
  _impl->take_keyboard_focus();
  _impl->show();
  task::RunLoopGui& loop = task::RunLoopGui::use_instance();
  // The observer joins the GUI loop last; until then post_postponed only queues, because the
  // observer has no run loop.
  _observer.set_process_delegate(util::Delegate::bind<&View::process_postponed_event>(this));
  loop.add_observer(_observer);
  _gui_timer.set_delegate(util::Delegate::bind<&View::process_gui_timer>(this));
  _gui_timer.set_periodic(GUI_TICK_PERIOD);
  loop.add_timer(_gui_timer);
}

View::~View() {
  try {
    // Only a view on a window registered the observer and the timer.
    if (_impl) {
      task::RunLoopGui& loop = task::RunLoopGui::use_instance();
      loop.remove_observer(_observer);
      loop.remove_timer(_gui_timer);
    }
    _root->layout_changed();
    notify_layout_changed();
    _root->detach_view(1);
    _root->remove_from_parents();
    _root->dispose();
    FrameBin::use_instance().flush();
    // The window may still resize the view until the back end leaves it.
    _root = nullptr;
    if (_impl) {
      // Cleared before REMOVE is posted, so render, resize_render and invalidate on the render
      // thread find null and skip from here on.
      _render_record.store(nullptr);
      VideoThread::use_instance().remove(*this);
      // Returns once deactivate_on_render_thread signals, which it does even when deactivation
      // throws.
      wait_removed();
    }
  } catch (...) {
    // A view going away has nobody left to report to.
  }
}

double View::now() const {
  // Inside an event every caller sees the same time, the one begin_event read.
  if (_time_cache_valid) return _time_cache;
  return sys::TimerReliable::use_instance().get();
}

void View::begin_event() {
  _in_event = true;
  // Listeners hear of the start before the shared event is reset.
  for (auto& entry : _event_listeners) entry.second->event_started();
  _event.reset();
  _time_cache = sys::TimerReliable::use_instance().get();
  _time_cache_valid = true;
  _event.use_timer().set(_time_cache);
  for (auto& entry : _time_listeners) entry.second->time_changed(_time_cache);
}

void View::end_event() {
  _in_event = false;
  // _in_event is already false, so notify_layout_changed now posts any layout change marked during
  // the event.
  FrameBin::use_instance().flush();
  notify_layout_changed();
  _time_cache_valid = false;
  for (auto& entry : _event_listeners) entry.second->event_ended();
  _event.use_data().clear();
}

void View::notify_layout_changed() {
  // During an event a change is only marked. For example, three resizes inside one event post a
  // single LAYOUT_CHANGED when end_event runs; outside an event nothing is posted unless a mark is
  // pending.
  if (_in_event) {
    _layout_pending = true;
  } else if (_layout_pending) {
    _layout_pending = false;
    post_postponed(Postponed{PostponedEventType_LAYOUT_CHANGED, nullptr}, "View::notify_layout_changed");
  }
}

void View::post_postponed(const Postponed& op, const char* name) {
  _postponed.push_back(op);
  // With no run loop the operation stays queued for process_postponed.
  if (!_observer.get_run_loop()) return;
  task::Event& event = task::take_event(name);
  // The event carries only the code; the operation it runs is whatever is at the front of
  // _postponed.
  event.push(op._code);
  _observer.post(event);
}

void View::process_postponed_event(task::Event& event) {
  // The operations wait in posting order; each posted event runs the first.
  event.pop<int>();
  if (_postponed.empty()) return;
  const Postponed op = _postponed.front();
  _postponed.pop_front();
  // Entries with a negative code were cancelled by forget_frame.
  if (op._code < 0) return;
  begin_event();
  run_postponed(op);
  end_event();
}

void View::walk_from_root() {
  _event.push_path(*_root);
  _root->process(_event);
  _event.pop_path();
}

void View::run_passes(const Event::Path& pass0_path) {
  // Pass 0 runs only when a capture or focus path exists, aimed along that path. Passes 1 and 2
  // then walk from the root, stopping as soon as the event is caught or blocked. A click with no
  // capture that is caught in pass 1 never sees pass 2.
  if (!pass0_path.empty()) {
    _event.set_pass(0);
    _event.use_target_path() = pass0_path;
    walk_from_root();
    // Cleared so the later passes are not aimed.
    _event.use_target_path().clear();
  }
  for (int pass = 1; pass <= 2; ++pass) {
    if (_event.is_caught() || _event.is_blocked()) break;
    _event.set_pass(pass);
    walk_from_root();
  }
}

void View::dispatch_mouse_event() {
  // A copy: a handler may take or release the capture during pass 0.
  const Event::Path path = _capture_path;
  run_passes(path);
}

void View::dispatch_keyboard_event() {
  // Copied for the same reason as the capture path.
  const Event::Path path = _focus_path;
  run_passes(path);
}

void View::mouse_moved(const wexa::Point& location, const wexa::Point& delta) {
  begin_event();
  _event.set_type(Event::Type_MOUSE_MOVE);
  _event.use_mouse().use_location().set_raw(location);
  _event.use_mouse().use_move_delta().set_raw(delta);
  dispatch_mouse_event();
  end_event();
}

void View::mouse_left(const wexa::Point& location, const wexa::Point& delta) {
  begin_event();
  _event.set_type(Event::Type_MOUSE_MOVE);
  _event.use_mouse().use_location().set_raw(location);
  _event.use_mouse().use_move_delta().set_raw(delta);
  // The same as a move, but marked with the pointer outside.
  _event.set_pointer_inside(false);
  dispatch_mouse_event();
  end_event();
}

void View::mouse_pressed(int button, int click_count) {
  begin_event();
  _event.set_type(Event::Type_MOUSE_PRESSED);
  Mouse& mouse = _event.use_mouse();
  mouse.set_button(button);
  mouse.set_button_held(true);
  mouse.set_click_count(click_count);
  // A double click keeps where the first click was.
  if (click_count == 1) mouse.use_press_location().set_raw(mouse.use_location().get_raw());
  dispatch_mouse_event();
  end_event();
}

void View::mouse_released(int button) {
  begin_event();
  _event.set_type(Event::Type_MOUSE_RELEASED);
  _event.use_mouse().set_button_held(false);
  _event.use_mouse().set_button(button);
  dispatch_mouse_event();
  end_event();
}

void View::mouse_wheel(const wexa::Point& delta) {
  begin_event();
  _event.set_type(Event::Type_MOUSE_WHEEL);
  _event.use_mouse().use_wheel_delta().set_raw(delta);
  dispatch_mouse_event();
  end_event();
}

void View::data_moved(const wexa::Point& location, const wexa::Point& delta) {
  // The data set before the event survives the reset.
  begin_event();
  _event.set_type(Event::Type_DATA);
  _event.use_mouse().use_location().set_raw(location);
  _event.use_mouse().use_move_delta().set_raw(delta);
  dispatch_mouse_event();
  end_event();
}

bool View::key_event(int type, const Key& key) {
  begin_event();
  _event.set_type(type);
  _event.use_key() = key;
  dispatch_keyboard_event();
  // Read before end_event, which starts clearing the event.
  const bool caught = _event.is_caught();
  end_event();
  return caught;
}

bool View::key_pressed(const Key& key) { return key_event(Event::Type_KEY_PRESSED, key); }
bool View::key_repeated(const Key& key) { return key_event(Event::Type_KEY_REPEATED, key); }
bool View::key_released(const Key& key) { return key_event(Event::Type_KEY_RELEASED, key); }

bool View::characters(const std::string& text) {
  begin_event();
  _event.set_type(Event::Type_CHARACTERS);
  _event.use_text() = text;
  dispatch_keyboard_event();
  const bool caught = _event.is_caught();
  _event.use_text().clear();
  end_event();
  return caught;
}

void View::user_input_lost() {
  begin_event();
  _event.set_type(Event::Type_USER_INPUT_LOST);
  Mouse& mouse = _event.use_mouse();
  mouse.set_button_held(false);
  mouse.set_button(0);
  mouse.set_click_count(0);
  // A single walk from the root, with no pass 0 and no check for catching, so every frame it
  // reaches can drop its held state.
  walk_from_root();
  end_event();
}

void View::window_focus_lost() {
  // Ignored inside an event, because begin_event would reset the event that is in progress.
  if (_in_event) return;
  begin_event();
  release_keyboard_focus();
  end_event();
}

void View::activate_on_render_thread() {
  if (_impl) {
    // Set first: a device that cannot be made leaves a record that still
    // follows the view's size, without anything to draw with.
    _render_record.store(&_impl->use_render());
    _impl->activate();
  }
  // Reached only if activate returns; on a throw, handle_command sends this signal instead.
  signal_added();
}

void View::deactivate_on_render_thread() {
  try {
    if (_impl) _impl->deactivate();
  } catch (const std::exception& e) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "deactivate_on_render_thread(): %1%", e.what());
  }
  // The destructor waits for this whatever happened.
  _remove_sync.signal(1);
}

void View::render() {
  // Null once the destructor has cleared the record, and then the frame is skipped.
  if (ViewImplDirectX* record = _render_record.load()) record->render();
}

void View::resize_render(const wexa::Size& size) {
  if (ViewImplDirectX* record = _render_record.load()) record->resize(size);
}

void View::invalidate(const wexa::Rect& rect) {
  ViewImplDirectX* record = _render_record.load();
  if (!record) return;
  // The rectangle is clipped to the view, and a rectangle wholly outside becomes empty and is
  // dropped. Rounding out turns edges at 10.4 and 20.6 into 10 and 21.
  wexa::Rect area = rect & wexa::Rect(wexa::Point(0, 0), record->get_size());
  if (area.is_empty()) return;
  area.round_out();
  record->invalidate(area);
}

void View::draw(GraphicContextInterface& gc) {
  // Loaded once, so a concurrent clear_drawer cannot change the drawer partway through the call.
  if (Primitive* drawer = _drawer.load()) drawer->display(gc);
}

void View::window_size_changed() {
  _root->set_size(get_size());
  _size_changed.call();
}

wexa::Size View::get_size() const { return _impl ? _impl->get_size() : _size; }

void View::set_size(const wexa::Size& size) {
  if (_impl) {
    _impl->set_size(size);
    // UPDATE reads the size when it is posted, which is after the back end took the new one.
    VideoThread::use_instance().update(*this);
    // Read back because the back end may not take the requested size exactly.
    _size = _impl->get_size();
  } else {
    _size = size;
  }
  // While the destructor runs, _root is null, so a resize only records the size.
  if (!_root) return;
  _root->set_size(_size);
  _size_changed.call();
  notify_layout_changed();
}

void View::set_position(const wexa::Point& position) {
  if (_impl) {
    _impl->set_position(position);
    VideoThread::use_instance().update(*this);
  }
  notify_layout_changed();
}

void View::update_auto_size() {
  if (_auto_size && _impl) set_size(_impl->get_window_client_size());
}

void View::show() {
  if (_impl) _impl->show();
}

void View::hide() {
  if (_impl) _impl->hide();
}

bool View::process_system_event(SystemEvent& snapshot) { return _system_event_mgr.process(snapshot); }

// Timers are scheduled relative to now(), which is the event's time during an event.
void View::add_timer(const util::Delegate& delegate) { _timer_mgr.add(delegate, now()); }

void View::add_timer(const util::Delegate& delegate, double delay) { _timer_mgr.add(delegate, delay, now()); }

void View::remove_timer(const util::Delegate& delegate) { _timer_mgr.remove(delegate); }

// A frame's timers are found by the frame's address.
void View::remove_frame_timers(Frame& frame) { _timer_mgr.remove(static_cast<const void*>(&frame)); }

void View::process_gui_timer() {
  begin_event();
  _timer_mgr.process(_event);
  end_event();
  // The cursor is brought up to date once per tick, after the event has ended.
  Application::use_instance().update_cursor();
}

void View::capture_mouse_path() {
  release_mouse_capture();
  // Takes the event's current path, so this is meaningful only while a walk is in progress.
  _capture_path = _event.use_path();
}

void View::release_mouse_capture() {
  if (_capture_path.empty()) return;
  // The holder is notified after the path is cleared, so a query or a re-entrant release from
  // inside its handler sees no capture.
  Frame* holder = _capture_path.back().first;
  _capture_path.clear();
  holder->mouse_capture_lost(_event);
}

void View::capture_keyboard_path() {
  if (!_focus_path.empty()) release_keyboard_focus();
  _focus_path = _event.use_path();
  if (_impl) _impl->take_keyboard_focus();
}

void View::release_keyboard_focus() {
  if (_focus_path.empty()) return;
  Frame* holder = _focus_path.back().first;
  _focus_path.clear();
  holder->keyboard_focus_lost(_event);
}

void View::give_mouse_capture(Frame& frame) {
  release_mouse_capture();
  // The current capture is released at once; the new one is granted only when the postponed
  // request runs.
  post_postponed(Postponed{PostponedEventType_MOUSE_CAPTURE, &frame}, "View::give_mouse_capture");
}

void View::give_keyboard_focus(Frame& frame) {
  release_keyboard_focus();
  post_postponed(Postponed{PostponedEventType_KEYBOARD_FOCUS, &frame}, "View::give_keyboard_focus");
}

void View::forget_frame(Frame& frame) {
  remove_frame_timers(frame);
  if (get_mouse_capture_holder() == &frame) release_mouse_capture();
  if (get_keyboard_focus_holder() == &frame) release_keyboard_focus();
  // A request for a frame that left must not reach it after it is gone.
  for (auto& op : _postponed)
    if (op._frame == &frame) op = Postponed{-1, nullptr};
  // Removing a frame can change the layout under the pointer.
  notify_layout_changed();
}

void View::process_postponed() {
  // Operations posted while this loop runs are served in the same loop.
  while (!_postponed.empty()) {
    const Postponed op = _postponed.front();
    _postponed.pop_front();
    if (op._code < 0) continue;
    begin_event();
    run_postponed(op);
    end_event();
  }
}

void View::run_postponed(const Postponed& op) {
  switch (op._code) {
    case PostponedEventType_KEYBOARD_FOCUS:
      _event.set_type(Event::Type_KEYBOARD_FOCUS_REQUEST);
      // Requests go straight to pass 2, with the target carried in the event.
      _event.set_pass(2);
      _event.use_catch_focus().set(1, op._frame);
      walk_from_root();
      break;
    case PostponedEventType_MOUSE_CAPTURE:
      _event.set_type(Event::Type_MOUSE_CAPTURE_REQUEST);
      _event.set_pass(2);
      _event.set_capture_target(op._frame);
      walk_from_root();
      break;
    case PostponedEventType_LAYOUT_CHANGED:
      // The layout event is closed, a zero-delta move is replayed at the last location so hover
      // states follow the new layout, and an event is reopened for the caller to end. With a
      // button held, no move is replayed.
      end_event();
      if (!_event.use_mouse().is_button_held())
        mouse_moved(_event.use_mouse().use_location().get_raw(), wexa::Point(0, 0));
      begin_event();
      break;
    default:
      break;
  }
}

}  // namespace nuv::ulix
