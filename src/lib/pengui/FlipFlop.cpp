/*
 * Flips the value at each press and animates only the drawn position. A 0.03 s timer drives
 * handle_notify, which moves the position from one end to the other over the transition time and
 * redraws. The redraw picks a state frame from that position while the timer runs, and from the
 * rounded value otherwise. The timer id also serves as the transition flag.
 */
#include "pengui/FlipFlop.h"

#include <cmath>

#include "pengui/Messages.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"
#include "pengui/layer_draw.h"
#include "sys/fnc_plugin.h"

namespace pengui {

FlipFlop::FlipFlop(const Point& relative_position, EventListenerInterface* listener_ptr, double value,
                   const Point& size)
    : ControlInterface(relative_position, listener_ptr, value, size) {
  _frames.set_size(2);
}

FlipFlop::~FlipFlop() { stop_interaction(); }

void FlipFlop::set_back_pic(const Picture& pic) {
  _back_pic = pic;
  _layer_mask |= kBack;
}

void FlipFlop::set_overlay_pic(const Picture& pic) {
  _overlay_pic = pic;
  _layer_mask |= kOverlay;
}

void FlipFlop::clear_overlay_pic() {
  _layer_mask &= ~kOverlay;
  _overlay_pic = Picture();
}

void FlipFlop::set_front_pic(const Picture& pic) {
  _front_pic = pic;
  _layer_mask |= kFront;
}

void FlipFlop::set_nbr_states(int n) {
  _frames.set_size(n);
  _frame_count = n;
}

void FlipFlop::set_opacity(float opacity) {
  if (std::fabs(opacity - _opacity) > 1e-9 * opacity) {
    _opacity = opacity;
    invalidate_self();
  }
}

void FlipFlop::start_transition() {
  int32_t id = -1;
  SetTimer timer(this, 0.03f, id);
  // Only an answer of 0 counts as a timer set; otherwise no transition starts.
  if (handle_message(timer) == 0) {
    _timer_id = id;
    _transition_start = sys::get_time_s();
  }
}

void FlipFlop::stop_interaction() {
  if (_timer_id == -1) return;
  ClearTimer clear(_timer_id);
  // The id is cleared before the message goes out, so a nested call returns at once.
  _timer_id = -1;
  handle_message(clear);
}

int32_t FlipFlop::handle_mouse_click(MouseClick& msg) {
  if (msg.get_buttons() == 0 || !is_enabled()) return 0;
  stop_interaction();
  // Example: a value of 0.7 shows state 1, so the user value becomes 0, under code 200.
  const double shown = std::floor(get_value() + 0.5);
  _position = get_value();
  set_value_by_user(1 - shown, 200);
  if (_transition_time < 1e-9) {
    _position = 1 - shown;
    refresh();
  } else {
    start_transition();
  }
  // An answer of 1 ends the dispatch of this press.
  return 1;
}

int32_t FlipFlop::handle_notify(Notify& msg) {
  const double dt = msg.get_time() - _transition_start;
  if (dt < _transition_time) {
    const double p = dt / _transition_time;
    // Example: with a 0.2 s transition and 0.05 s elapsed, the position is 0.25 when heading to
    // state 1 and 0.75 when heading to state 0.
    _position = get_value() >= 0.5 ? p : 1 - p;
  } else {
    _position = get_value();
    clamp_in_place(_position, 0, 1);
    stop_interaction();
  }
  refresh();
  return 0;
}

int32_t FlipFlop::handle_redraw(Redraw& msg) {
  // Runs even without a buffer, so the last drawn value stays current.
  if (_auto_transition) {
    if (_timer_id == -1 && _transition_time >= 1e-9 && std::fabs(get_value() - _last_drawn_value) >= 1e-9)
      start_transition();
    _last_drawn_value = float(get_value());
  }
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  if (_layer_mask & kBack) draw_layer(_back_pic, r, buffer, _opacity);
  const double p = _timer_id != -1 ? _position : std::floor(get_value() + 0.5);
  // Example: 5 states at position 0.6 give frame round(2.4) = 2.
  const int index = round_int((_frame_count - 1) * p);
  if (_frames.is_valid(index)) draw_layer(_frames.use_pic(index), r, buffer, _opacity);
  if (_layer_mask & kOverlay) draw_layer(_overlay_pic, r, buffer, _opacity * _overlay_opacity);
  for (int i = 0; i < kNbrStates; ++i)
    if (get_highlight_state(i) && has_pic(i)) draw_layer(use_pic(i), r, buffer, _opacity);
  if (_layer_mask & kFront) draw_layer(_front_pic, r, buffer, _opacity);
  return draw_highlight(msg, 0, 0);
}

}  // namespace pengui
