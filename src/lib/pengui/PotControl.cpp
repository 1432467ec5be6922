#include "pengui/PotControl.h"

#include <cmath>
#include <cstdlib>

#include "pengui/Messages.h"
#include "sys/fnc_plugin.h"

namespace pengui {

PotControl::PotControl(const Point& relative_position, EventListenerInterface* listener_ptr, double value,
                       const Point& size, const LayerBits& bits)
    : PotInterface(relative_position, listener_ptr, value, size), _bits(bits) {}

// The behaviour's own destructor would send its last requests through a
// half-destroyed control.
PotControl::~PotControl() { _pot.stop(); }

void PotControl::set_back_pic(const Picture& pic) {
  _back_pic = pic;
  _layer_mask |= _bits.back;
}

void PotControl::set_front_pic(const Picture& pic) {
  _front_pic = pic;
  _layer_mask |= _bits.front;
}

void PotControl::set_selected_pic(const Picture& pic) {
  _selected_pic = pic;
  _layer_mask |= _bits.selected;
}

void PotControl::set_arrow_pic(const Picture& pic) {
  _arrow_pic = pic;
  _layer_mask |= _bits.arrow;
}

void PotControl::set_opacity(float opacity) {
  if (std::fabs(opacity - _opacity) > 1e-9 * opacity) {
    _opacity = opacity;
    invalidate_self();
  }
}

void PotControl::stop_interaction() {
  _pot.stop();
  _released = false;
  if (_tail_held) {
    _tail_held = false;
    end_gesture(200);
  }
}

void PotControl::let_go() {
  if (_pot.get_mode() == PotBehaviour::kIdle) {
    end_gesture(200);
  } else {
    _tail_held = true;
  }
}

bool PotControl::begin_press(MouseClick& msg) {
  _held = msg.get_buttons() != 0;
  if (msg.get_buttons() == 0) {
    const int mode = _pot.get_mode();
    let_go();
    before_release();
    _pot.release_capture();
    _released = true;
    if (mode == PotBehaviour::kDrag) invalidate_self();
    return false;
  }
  if (msg.get_dbl() != 0) {
    // The first click's glide would hold the value against the reset and
    // then carry it away again.
    if (_released) stop_interaction();
    reset_value(1);
    return false;
  }
  if (_pot.get_mode() != PotBehaviour::kIdle && !_released) return false;
  if (!is_enabled()) return false;
  stop_interaction();
  return true;
}

void PotControl::drag_step(int32_t primary, int32_t secondary, int32_t pixel_range, double fine_factor) {
  _pot.drag(primary, secondary, pixel_range, fine_factor);
  double v = get_value();
  _pot.smooth_step(v, sys::get_time_s());
  if (v != get_value() && !set_value_by_user(v, 200)) stop_interaction();
}

void PotControl::steer_jog(int32_t distance, float acceleration) {
  _jog_speed = float(std::abs(distance) * double(acceleration) * distance * 1.5258789e-5);
  _pot.set_steered();
}

int32_t PotControl::handle_notify(Notify& msg) {
  const double now = msg.get_time();
  double v = get_value();
  if (_held) begin_gesture(200);
  bool changed = false;
  if (_pot.get_mode() == PotBehaviour::kDrag) {
    changed = _pot.smooth_step(v, now);
  } else if (_pot.get_mode() == PotBehaviour::kJog) {
    changed = _pot.jog_step(v, now, _released ? 0.0 : double(_jog_speed));
  }
  if (v == get_value()) {
    if (_released && !changed) stop_interaction();
    return 0;
  }
  // The glide or jog after the release is still the user's gesture.
  if (!set_value_by_user(v, 200)) stop_interaction();
  return 0;
}

int32_t PotControl::handle_mouse_capture_lost(MouseCaptureLost&) {
  _pot.forget_capture();
  // Taken away with the button still down: as at a release, the value
  // settles, the gesture ends with it and the next press starts afresh.
  if (_held) {
    _held = false;
    let_go();
  }
  if (_pot.get_mode() != PotBehaviour::kIdle && !_released) {
    const int mode = _pot.get_mode();
    _released = true;
    if (mode == PotBehaviour::kDrag) invalidate_self();
  }
  return 0;
}

}  // namespace pengui
