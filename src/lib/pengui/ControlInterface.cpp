/*
 * handle_message picks one virtual handler by the message's dynamic class and wraps the call in
 * on_message_begin and on_message_end for every listener; up messages such as Invalidate, captures
 * and timers go unchanged to the parent group. Value changes first ask each listener whether the
 * gesture may begin, then pass the value through every listener's filters in list order before
 * storing it. NotifyingScope raises _notifying for each of these, and edits to the listener list
 * throw while it is raised, so the list cannot change while it is being walked.
 */
#include "pengui/ControlInterface.h"

#include <algorithm>
#include <stdexcept>

#include "pengui/CtrlGroupNodeInterface.h"
#include "pengui/EventListenerInterface.h"
#include "pengui/OutlineRect.h"
#include "pengui/RenderingBufferInterface.h"

namespace pengui {

// _notifying is still false during construction, so this set_listener call cannot throw.
ControlInterface::ControlInterface(const Point& relative_position, EventListenerInterface* listener_ptr, double value,
                                   const Point& size)
    : BoundingBoxDefaultChecker(size), _value(value), _relative_position(relative_position) {
  set_listener(listener_ptr);
}

ControlInterface::~ControlInterface() = default;

// The hit box is relative to the control's origin, so the window point is moved back by the
// absolute position first. With position (100, 50) and box {0, 0, 16, 16}, window point (110, 60)
// is tested as (10, 10) and is inside.
bool ControlInterface::is_inside(const Point& p) { return BoundingBoxDefaultChecker::is_inside(p - _position); }

void ControlInterface::refresh() { invalidate_self(); }

int32_t ControlInterface::forward_to_parent(MessageInterface& msg) {
  return _parent_ptr ? _parent_ptr->handle_message(msg) : -1;
}

int32_t ControlInterface::handle_invalidate(Invalidate& msg) { return forward_to_parent(msg); }
int32_t ControlInterface::handle_mouse_capture(MouseCapture& msg) { return forward_to_parent(msg); }
int32_t ControlInterface::handle_mouse_release(MouseRelease& msg) { return forward_to_parent(msg); }
int32_t ControlInterface::handle_set_timer(SetTimer& msg) { return forward_to_parent(msg); }
int32_t ControlInterface::handle_clear_timer(ClearTimer& msg) { return forward_to_parent(msg); }
int32_t ControlInterface::handle_mouse_direct_capture(MouseDirectCapture& msg) { return forward_to_parent(msg); }
int32_t ControlInterface::handle_mouse_direct_release(MouseDirectRelease& msg) { return forward_to_parent(msg); }

int32_t ControlInterface::invalidate_self() {
  // A hidden control asks for no repaint.
  if (!_shown) return 0;
  Invalidate msg(Rect::offset(get_bounding_box(), _position));
  return handle_message(msg);
}

int32_t ControlInterface::handle_message(MessageInterface& msg) {
  // The scope restores the previous flag instead of clearing it, so a nested handle_message
  // started from a listener keeps the list locked until the outermost call ends.
  NotifyingScope scope(_notifying);
  for (EventListenerInterface* l : _listeners) l->on_message_begin(msg);

  int32_t result = -1;
  // The first dynamic_cast that matches wins, so a message class derived from one tested earlier
  // reaches that earlier handler.
  if (auto* m = dynamic_cast<Invalidate*>(&msg)) {
    result = handle_invalidate(*m);
  } else if (auto* m = dynamic_cast<Redraw*>(&msg)) {
    // Draw messages to a hidden control return 0 without reaching the handler.
    result = _shown ? handle_redraw(*m) : 0;
  } else if (auto* m = dynamic_cast<RedrawBegin*>(&msg)) {
    result = _shown ? handle_redraw_begin(*m) : 0;
  } else if (auto* m = dynamic_cast<RedrawEnd*>(&msg)) {
    result = _shown ? handle_redraw_end(*m) : 0;
  } else if (auto* m = dynamic_cast<MouseCapture*>(&msg)) {
    result = handle_mouse_capture(*m);
  } else if (auto* m = dynamic_cast<MouseRelease*>(&msg)) {
    result = handle_mouse_release(*m);
  } else if (auto* m = dynamic_cast<MouseCaptureLost*>(&msg)) {
    result = handle_mouse_capture_lost(*m);
  } else if (auto* m = dynamic_cast<MouseMove*>(&msg)) {
    result = handle_mouse_move(*m);
  } else if (auto* m = dynamic_cast<MouseClick*>(&msg)) {
    // Any pressed button on an enabled control selects it before the click handler sees the
    // message.
    if (m->get_buttons() != 0 && _enabled) select();
    result = handle_mouse_click(*m);
  } else if (auto* m = dynamic_cast<SetTimer*>(&msg)) {
    result = handle_set_timer(*m);
  } else if (auto* m = dynamic_cast<ClearTimer*>(&msg)) {
    result = handle_clear_timer(*m);
  } else if (auto* m = dynamic_cast<Notify*>(&msg)) {
    result = handle_notify(*m);
  } else if (auto* m = dynamic_cast<KeyPressed*>(&msg)) {
    result = handle_key_pressed(*m);
  } else if (auto* m = dynamic_cast<TextInputFinished*>(&msg)) {
    result = handle_text_input_finished(*m);
  } else if (auto* m = dynamic_cast<ShowObject*>(&msg)) {
    // The flag is stored before the handler runs, so the handler sees the new state; interaction
    // is stopped only afterwards, and only when hiding.
    _shown = m->is_visible();
    result = handle_show_object(*m);
    if (!_shown) stop_interaction();
  } else if (auto* m = dynamic_cast<Disconnecting*>(&msg)) {
    result = handle_disconnecting(*m);
  } else if (auto* m = dynamic_cast<MouseDirectCapture*>(&msg)) {
    result = handle_mouse_direct_capture(*m);
  } else if (auto* m = dynamic_cast<MouseDirectRelease*>(&msg)) {
    result = handle_mouse_direct_release(*m);
  } else if (auto* m = dynamic_cast<MouseDirectMove*>(&msg)) {
    result = handle_mouse_direct_move(*m);
  } else if (auto* m = dynamic_cast<MouseWheelMove*>(&msg)) {
    result = handle_mouse_wheel_move(*m);
  } else if (dynamic_cast<MessageUp*>(&msg)) {
    // Other up messages go straight to the parent; a message that matches no class returns -1.
    result = forward_to_parent(msg);
  }

  for (EventListenerInterface* l : _listeners) l->on_message_end(msg);
  return result;
}

void ControlInterface::check_not_notifying(const char* text) const {
  if (_notifying) throw std::runtime_error(text);
}

void ControlInterface::set_listener(EventListenerInterface* listener_ptr) {
  check_not_notifying("pengui::ControlInterface::set_listener() : Recursive call.");
  // The list is cleared first, so passing null leaves the control with no listeners.
  _listeners.clear();
  if (listener_ptr) {
    _listeners.push_back(listener_ptr);
    listener_ptr->set_control(this);
  }
}

void ControlInterface::push_back_listener(EventListenerInterface* listener_ptr) {
  check_not_notifying("pengui::ControlInterface::push_back_listener() : Recursive call.");
  if (!listener_ptr) return;
  _listeners.push_back(listener_ptr);
  listener_ptr->set_control(this);
}

void ControlInterface::remove_listener(EventListenerInterface* listener_ptr) {
  check_not_notifying("pengui::ControlInterface::remove_listener() : Recursive call.");
  // Removes every copy of the listener, since it may appear more than once.
  _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener_ptr), _listeners.end());
}

void ControlInterface::move_listener_to_back(EventListenerInterface* listener_ptr) {
  // Net effect: every copy is removed and one is added at the end.
  remove_listener(listener_ptr);
  push_back_listener(listener_ptr);
}

EventListenerInterface* ControlInterface::get_listener_at(int index) const {
  return index >= 0 && index < int(_listeners.size()) ? _listeners[index] : nullptr;
}

bool ControlInterface::all_may_begin(int32_t code) {
  for (EventListenerInterface* l : _listeners)
    if (!l->may_begin_gesture(code)) return false;
  return true;
}

bool ControlInterface::set_value_by_user(double v, int32_t code) {
  NotifyingScope scope(_notifying);
  // A refusal leaves the value unchanged and returns false. Otherwise the filters chain, each
  // listener taking the previous output, and all user filters run before the general ones: with
  // listeners A and B, v passes through A.user, B.user, A.value, then B.value.
  if (!all_may_begin(code)) return false;
  for (EventListenerInterface* l : _listeners) v = l->filter_user_value(v, code);
  for (EventListenerInterface* l : _listeners) v = l->filter_value(v, code);
  _value = v;
  // A redraw after a user change can be switched off; set_value always refreshes.
  if (_redraw_on_user_value) refresh();
  return true;
}

bool ControlInterface::set_value(double v, int32_t code) {
  NotifyingScope scope(_notifying);
  if (!all_may_begin(code)) return false;
  for (EventListenerInterface* l : _listeners) v = l->filter_set_value(v, code);
  for (EventListenerInterface* l : _listeners) v = l->filter_value(v, code);
  _value = v;
  refresh();
  return true;
}

void ControlInterface::begin_gesture(int32_t code) {
  NotifyingScope scope(_notifying);
  // A refused gesture reaches no on_begin_gesture, while end_gesture asks no one and always
  // notifies.
  if (!all_may_begin(code)) return;
  for (EventListenerInterface* l : _listeners) l->on_begin_gesture(code);
}

void ControlInterface::end_gesture(int32_t code) {
  NotifyingScope scope(_notifying);
  for (EventListenerInterface* l : _listeners) l->on_end_gesture(code);
}

void ControlInterface::notify_listeners(int32_t event, const MessageInterface* msg_ptr) {
  NotifyingScope scope(_notifying);
  for (EventListenerInterface* l : _listeners) l->on_event(event, msg_ptr);
}

void ControlInterface::select() {
  NotifyingScope scope(_notifying);
  _selected = true;
  for (EventListenerInterface* l : _listeners) l->on_selected();
  // The flag and the listeners are updated before the subclass hook runs.
  set_selected(true);
}

void ControlInterface::deselect() {
  NotifyingScope scope(_notifying);
  _selected = false;
  for (EventListenerInterface* l : _listeners) l->on_deselected();
  set_selected(false);
}

void ControlInterface::enable() {
  // The hook runs while _enabled still holds the old state.
  on_enable(true);
  _enabled = true;
}

void ControlInterface::disable() {
  on_enable(false);
  // Interaction is stopped while the control still counts as enabled.
  stop_interaction();
  _enabled = false;
}

void ControlInterface::set_position(const Point& rel) {
  _relative_position = rel;
  // The absolute position is recomputed only with a parent and while shown; otherwise just the
  // relative position is stored until the group calls set_absolute_position.
  if (_parent_ptr && _shown) _position = _parent_ptr->get_position() + rel;
}

void ControlInterface::set_nbr_highlights(int n) {
  // A negative count gives an empty list, and every entry is reset to empty, dropping earlier
  // pictures.
  _highlights.assign(size_t(std::max(n, 0)), Highlight());
}

void ControlInterface::set_highlight_pic(int index, const Picture& pic) {
  if (index < 0 || index >= int(_highlights.size())) return;
  _highlights[index].pic = pic;
  _highlights[index].empty = false;
}

void ControlInterface::set_highlight(int index) {
  _highlight_index = index;
  invalidate_self();
}

// There are four fixed states; an index outside 0..3 reads false, and setting one is ignored.
bool ControlInterface::get_highlight_state(int i) const { return i >= 0 && i < 4 && _highlight_states[i]; }

void ControlInterface::set_highlight_state(int i, bool flag) {
  if (i < 0 || i >= 4) return;
  _highlight_states[i] = flag;
  refresh_look();
}

int32_t ControlInterface::draw_highlight(const Redraw& msg, int32_t dx, int32_t dy) {
  if (!_highlight_enabled || _highlight_index < 0 || _highlight_index >= int(_highlights.size())) return 0;
  Highlight& entry = _highlights[_highlight_index];
  if (entry.empty || !msg.get_buffer()) return 0;
  // With position (100, 50), highlight offset (4, 4) and dx = dy = 0, the anchor is (96, 46), so a
  // tile starting at window point (100, 50) draws from picture point (4, 4); the subtraction is
  // done in int64 before converting to float.
  const Point anchor = _position - _highlight_offset - Point(dx, dy);
  const Rect& area = msg.get_area();
  entry.pic.draw_at(float(int64_t(area.get_x1()) - anchor.get_x()), float(int64_t(area.get_y1()) - anchor.get_y()),
                    area.get_size(), *msg.get_buffer());
  return 0;
}

void ControlInterface::draw_outline(const Redraw& msg) {
  if (!msg.get_buffer()) return;
  // Flips on every call, so successive redraws alternate between the two colours.
  _outline_toggle = !_outline_toggle;
  OutlineRect outline;
  outline.set_color(_outline_toggle ? 0x00ff0000u : 0x0000ff00u);
  Rect r = Rect::offset(get_bounding_box(), _position);
  // Moves the box into tile coordinates, because the buffer starts at the tile's top-left corner.
  r.offset_back(msg.get_area().top_left());
  outline.draw(*msg.get_buffer(), r);
}

}  // namespace pengui
