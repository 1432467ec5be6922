/*
 * Drives a spin control as a small state machine. A button click captures the mouse, steps once
 * and asks for a repeat timer; Notify messages then step slowly after the repeat delay and fast
 * after the fast delay. A handle click captures the mouse and turns vertical moves into value
 * changes. Every change goes through apply, which clamps to [0, 1].
 */
#include "pengui/Spin.h"

#include <cmath>

#include "pengui/Messages.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

// An index moved by a number of entries, kept inside a list of n.
int moved_index(int index, double entries, int n) {
  // Rounds the move to the nearest whole entry and clamps to 0..n-1. Example: index 3, entries
  // 1.6, n 5 gives 3 + 2 = 5, clamped to 4.
  int64_t j = int64_t(index) + floor_int(entries + 0.5);
  if (j < 0) j = 0;
  if (j > n - 1) j = n - 1;
  return int(j);
}

}  // namespace

Spin::~Spin() { stop_interaction(); }

int Spin::find_value_index(double value) const {
  if (!_value_list_ptr) return 0;
  const std::vector<double>& list = *_value_list_ptr;
  int i = 0;
  while (i < int(list.size()) && list[size_t(i)] < value) ++i;
  return i;
}

double Spin::step_value(double value, double delta) const {
  if (!has_list()) return value + delta;
  const int n = int(_value_list_ptr->size());
  return (*_value_list_ptr)[size_t(moved_index(find_value_index(value), n * delta, n))];
}

void Spin::apply(double v) {
  clamp_in_place(v, 0, 1);
  // If set_value_by_user refuses the value, any press, repeat or drag ends.
  if (!set_value_by_user(v, 200)) stop_interaction();
}

void Spin::stop_interaction() {
  _state = kNothing;
  if (_timer_id != -1) {
    ClearTimer clear(_timer_id);
    // The id is reset before ClearTimer goes out, so a stop reached again from inside that message
    // finds no timer.
    _timer_id = -1;
    handle_message(clear);
  }
  _phase = 0;
  _skip_tick = false;
  if (_captured) {
    _captured = false;
    MouseRelease release(this);
    handle_message(release);
  }
}

void Spin::start_handle_drag() {
  _state = kHandleHeld;
  _captured = true;
  _first_move = true;
  _mouse_mode = MouseCompatibilitySetting::use_instance().get_mode();
  MouseCapture capture(this, _mouse_mode == 1 ? 0 : 2);
  handle_message(capture);
}

int32_t Spin::handle_mouse_click(MouseClick& msg) {
  if (msg.get_buttons() == 0) {
    stop_interaction();
    invalidate_self();
    return 0;
  }
  if (!is_enabled()) {
    invalidate_self();
    return 0;
  }
  stop_interaction();
  const Point c = msg.get_pos() - get_position();
  const bool up = (_layer_mask & kUp) && _up_pic.is_inside(c);
  const bool handle = (_layer_mask & kHandle) && _handle_pic.is_inside(c);
  const bool down = (_layer_mask & kDown) && _down_pic.is_inside(c);
  // With the handle on top it wins over a button under the same point; otherwise the buttons are
  // tested first.
  if (_handle_on_top && handle) {
    start_handle_drag();
  } else if (up || down) {
    MouseCapture capture(this, 0);
    handle_message(capture);
    _captured = true;
    int32_t id = -1;
    SetTimer timer(this, _repeat_period, id);
    // A timer is kept only when the SetTimer message returns 0; the press time it stores starts
    // the repeat delay.
    if (handle_message(timer) == 0) {
      _timer_id = id;
      _press_time = sys::get_time_s();
    }
    _state = up ? kUpHeld : kDownHeld;
    apply(step_value(get_value(), up ? _step : -_step));
  } else if (!_handle_on_top && handle) {
    start_handle_drag();
  }
  invalidate_self();
  return 1;
}

int32_t Spin::handle_notify(Notify& msg) {
  if (_state != kUpHeld && _state != kDownHeld) return 0;
  const double now = msg.get_time();
  const bool up = _state == kUpHeld;
  // Phase 0 only waits: the tick that passes the repeat delay moves to phase 1 without stepping.
  if (_phase == 0) {
    if (now - _press_time > _repeat_delay) _phase = 1;
    return 0;
  }
  if (_skip_tick) {
    _skip_tick = false;
    return 0;
  }
  double v = get_value();
  if (_phase == 1) {
    // On the tick that passes the fast delay, both a slow and a fast step apply, and the timer is
    // replaced by one with the fast period.
    if (now - _press_time > _fast_delay) _phase = 2;
    v = step_value(v, up ? _step : -_step);
    if (_phase == 2) {
      // The fast period from here on: a new timer.
      if (_timer_id != -1) {
        ClearTimer clear(_timer_id);
        _timer_id = -1;
        handle_message(clear);
      }
      int32_t id = -1;
      SetTimer timer(this, _fast_period, id);
      if (handle_message(timer) == 0) {
        _timer_id = id;
        _skip_tick = true;
      }
    }
  }
  if (_phase == 2) v = step_value(v, up ? _fast_step : -_fast_step);
  apply(v);
  return 0;
}

int32_t Spin::handle_mouse_move(MouseMove& msg) {
  if (_state != kHandleHeld) return 0;
  int32_t d = 0;
  if (_mouse_mode == 1) {
    // In mode 1 the first move only sets the reference y, and then d is the rise since the
    // previous move. In other modes the reported y itself is the movement, with upward positive.
    if (_first_move) {
      _last_y = msg.get_pos().get_y();
      _first_move = false;
    }
    d = _last_y - msg.get_pos().get_y();
    _last_y = msg.get_pos().get_y();
  } else {
    d = -msg.get_pos().get_y();
  }
  // Example: a 9 pixel rise with the default drag step of 1/180 adds 0.05; with a list of 20
  // entries, n x k = 1 entry.
  const double k = d * _drag_step;
  double v = get_value() + k;
  if (has_list()) {
    const int n = int(_value_list_ptr->size());
    v = (*_value_list_ptr)[size_t(moved_index(find_value_index(get_value()), n * k, n))];
  }
  apply(v);
  return 1;
}

int32_t Spin::handle_mouse_capture_lost(MouseCaptureLost&) {
  // The capture is gone already: a release now could end another holder's.
  _captured = false;
  stop_interaction();
  return 0;
}

void Spin::draw_handle(const Rect& r, RenderingBufferInterface& buffer) {
  if ((_layer_mask & kHandle) && (_layer_mask & kHandlePressed))
    (_state == kHandleHeld ? _handle_pressed_pic : _handle_pic).draw(r, buffer);
}

int32_t Spin::handle_redraw(Redraw& msg) {
  if (!msg.get_buffer()) return 0;
  RenderingBufferInterface& buffer = *msg.get_buffer();
  const Rect r = Rect::offset_back(msg.get_area(), get_position());
  if (_layer_mask & kBack) _back_pic.draw(r, buffer);
  // The handle is drawn before or after the buttons, matching the order of the hit test in
  // handle_mouse_click.
  if (!_handle_on_top) draw_handle(r, buffer);
  if ((_layer_mask & kUp) && (_layer_mask & kUpPressed))
    (_state == kUpHeld ? _up_pressed_pic : _up_pic).draw(r, buffer);
  if ((_layer_mask & kDown) && (_layer_mask & kDownPressed))
    (_state == kDownHeld ? _down_pressed_pic : _down_pic).draw(r, buffer);
  if (_handle_on_top) draw_handle(r, buffer);
  for (int i = 0; i < kNbrStates; ++i)
    if (get_highlight_state(i) && has_pic(i)) use_pic(i).draw(r, buffer);
  if (_layer_mask & kFront) _front_pic.draw(r, buffer);
  return draw_highlight(msg, 0, 0);
}

}  // namespace pengui
