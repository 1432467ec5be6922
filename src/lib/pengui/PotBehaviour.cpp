/*
 * Runs the drag and jog of one pot interaction. A start stops whatever ran before, then begin asks
 * the owner for the mouse capture and a timer. drag turns each mouse event into a raw value and a
 * target; the owner then calls smooth_step to move its shown value towards that target. In a jog,
 * the owner calls jog_step on each tick instead. stop hands back the timer and the capture, so any
 * start can follow any other.
 */
#include "pengui/PotBehaviour.h"

#include <cmath>
#include <cstdlib>

#include "pengui/ControlInterface.h"
#include "pengui/Messages.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "pengui/fnc.h"
#include "sys/fnc_plugin.h"

namespace pengui {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// stop sends its requests through the owner, so the owner must still be able to handle messages
// here.
PotBehaviour::~PotBehaviour() { stop(); }

// Hysteresis: once fine, the drag stays fine until the angle reaches 3 pi / 8, and coarse stays
// coarse until the angle falls to pi / 8. With levels primary 1 and secondary 5, the angle is
// atan(0.2) ≈ 0.20, so a coarse drag goes fine.
int PotBehaviour::next_axis(int axis, double angle) {
  if (axis == 1) return angle >= kCoarseAngle ? 0 : 1;
  return angle <= kFineAngle ? 1 : 0;
}

int32_t PotBehaviour::begin(int mode, int32_t capture_mode) {
  _mode = mode;
  MouseCapture capture(_owner_ptr, capture_mode);
  if (const int32_t result = _owner_ptr->handle_message(capture); result != 0) {
    stop();
    return result;
  }
  // Set before the timer request, so a refused timer still makes stop release the capture.
  _captured = true;
  _last_time = sys::get_time_s();
  int32_t id = -1;
  SetTimer timer(_owner_ptr, kTimerPeriod, id);
  if (const int32_t result = _owner_ptr->handle_message(timer); result != 0) {
    stop();
    return result;
  }
  _timer_id = id;
  return 0;
}

int32_t PotBehaviour::start_drag(double value) {
  stop();
  _first_event = true;
  _mouse_mode = MouseCompatibilitySetting::use_instance().get_mode();
  if (const int32_t result = begin(kDrag, _mouse_mode == 1 ? 0 : 2); result != 0) return result;
  // With the secondary level at 0, the first angle is taken as pi, so the drag starts coarse.
  _axis = 0;
  _primary_level = 1.0f;
  _secondary_level = 0.0f;
  _fine_travel = 0;
  _raw = value;
  _target = value;
  _velocity = 0;
  return 0;
}

int32_t PotBehaviour::start_jog() {
  _bounded = false;
  stop();
  // Whatever the mouse mode: the jog reads absolute positions.
  if (const int32_t result = begin(kJog, 0); result != 0) return result;
  _steered = false;
  return 0;
}

int32_t PotBehaviour::start_jog_bounded(double from, double to) {
  const int32_t result = start_jog();
  _bounded = true;
  if (from > to) {
    _lower = to;
    _upper = 1;
  } else if (to > from) {
    _lower = 0;
    _upper = to;
  } else {
    _lower = 0;
    _upper = 1;
  }
  return result;
}

void PotBehaviour::drag(int32_t primary, int32_t secondary, int32_t pixel_range, double fine_factor) {
  // In mouse mode 1, the first event therefore yields zero deltas.
  if (_first_event) {
    _last_primary = primary;
    _last_secondary = secondary;
    _first_event = false;
  }
  if (primary == 0 && secondary == 0) return;
  if (_mouse_mode == 1) {
    const int32_t p = primary - _last_primary, s = secondary - _last_secondary;
    _last_primary = primary;
    _last_secondary = secondary;
    primary = p;
    secondary = s;
  }

  // A low-pass with weight 0.9 on the newest movement, so one stray pixel does not flip the axis.
  _primary_level += (float(std::abs(primary)) - _primary_level) * 0.9f;
  _secondary_level += (float(std::abs(secondary)) - _secondary_level) * 0.9f;
  const double angle = std::fabs(_secondary_level) < 1e-9 ? 3.141592653589793
                                                           : std::atan(double(_primary_level) / _secondary_level);
  const int axis = next_axis(_axis, angle);
  // Going back to coarse restarts the fine travel, so magnets act again.
  if (_axis == 1 && axis == 0) _fine_travel = 0;
  _axis = axis;

  double delta;
  if (_axis == 1) {
    delta = secondary * fine_factor;
    const int before = _fine_travel;
    _fine_travel += std::abs(secondary);
    // Magnets stop acting from here on: start from what they showed, so the value does not jump.
    if (before < kFineTravelFree && _fine_travel >= kFineTravelFree) _raw = _target;
  } else {
    delta = primary;
  }
  // For example, a primary of 10 with a pixel_range of 200 gives a delta of 0.05.
  delta /= pixel_range;

  // Overshoot past an end accumulates; a reversal starts again from the end.
  if (_raw > 1 && delta < 0) {
    // Starting at 1.3 with a delta of -0.05 gives 0.95, not 1.25.
    _raw = 1 + delta;
  } else if (_raw < 0 && delta > 0) {
    _raw = delta;
  } else {
    _raw += delta;
  }
  _target = _fine_travel < kFineTravelFree ? snap_to_magnets(_raw, _target) : _raw;
}

// Returns the previous target unless a magnet lies closer to x than a third of x's distance from
// it; then the nearest such magnet wins. With x 0.5 and previous 0.2 (reference 0.3), a magnet at
// 0.45 (d 0.05) wins. A previous outside [0, 1] lets the nearest magnet win.
double PotBehaviour::snap_to_magnets(double raw, double previous) const {
  if (!_magnets_ptr) return raw;
  double x = raw;
  clamp_in_place(x, 0, 1);
  const bool previous_in = previous >= 0 && previous <= 1;
  double candidate = previous_in ? previous : -1;
  const double reference = previous_in ? std::fabs(x - previous) : 999999;
  double best = 999999;
  for (double m : *_magnets_ptr) {
    const double d = std::fabs(x - m);
    if (d < best && 3 * d < reference) {
      best = d;
      candidate = m;
    }
  }
  return candidate;
}

bool PotBehaviour::smooth_step(double& value, double now) {
  const double old = value;
  const double d = _target - value;
  const double dt = now - _last_time;
  const double dist = std::fabs(d);
  if (dist > 1e-6) {
    double rate = _smoothing_rate;
    // The target came suddenly closer (a magnet, a reversal): follow faster.
    if (_previous_distance > 1.5 * dist) rate *= _previous_distance / dist;
    // Exponential approach: with rate 3 and dt 0.03, 1 - exp(-0.565) ≈ 0.43 of the remaining
    // distance is covered.
    value += (1 - std::exp(-kTwoPi * rate * dt)) * d;
  } else {
    value = _target;
  }
  clamp_in_place(value, 0, 1);
  _previous_distance = dist;
  _last_time = now;
  _changed = value != old;
  return _changed;
}

bool PotBehaviour::jog_step(double& value, double now, double speed) {
  const double old = value;
  const double dt = now - _last_time;
  double s8 = 8 * speed;
  // Near-zero velocity and speed snap to a full stop.
  if (std::fabs(_velocity) < 1e-6 && std::fabs(s8) < 1e-9) {
    _velocity = 0;
    s8 = 0;
  }
  if (!_steered) {
    const double lo = std::fmin(_velocity, speed), hi = std::fmax(_velocity, speed);
    // With no speed the velocity drops 64 times faster than it ramps up. For example, from 0 at a
    // speed of 0.5 and dt 0.03, it gains 0.001875; from 0.5 at a speed of 0 it loses 0.12.
    const double k = std::fabs(speed) < 1e-9 ? 1 : 64;
    double v = _velocity + (s8 - 8 * _velocity) * dt / k;
    // The velocity is kept between its old value and the speed, so it never overshoots.
    clamp_in_place(v, lo, hi);
    _velocity = v;
  } else if (std::fabs(speed) >= 1e-9) {
    // Steered jogs take the speed at once; a zero speed keeps the last velocity.
    _velocity = speed;
  }
  value += dt * _velocity;
  const double lower = _bounded ? _lower : 0, upper = _bounded ? _upper : 1;
  if (value < lower || value > upper) {
    // Hitting an end stops the jog's motion there.
    _velocity = 0;
    clamp_in_place(value, lower, upper);
  }
  _last_time = now;
  _changed = value != old;
  return _changed;
}

void PotBehaviour::stop() {
  if (_timer_id != -1) {
    ClearTimer clear(_timer_id);
    // Reset before the message is sent, so a stop reached again from within handle_message finds
    // no timer.
    _timer_id = -1;
    _owner_ptr->handle_message(clear);
  }
  release_capture();
  _mode = kIdle;
  _steered = false;
}

void PotBehaviour::release_capture() {
  if (!_captured) return;
  _captured = false;
  // The release point is used once, then forgotten.
  if (_release_point_set) {
    _release_point_set = false;
    MouseRelease release(_owner_ptr, _owner_ptr->get_position() + _release_point);
    _owner_ptr->handle_message(release);
  } else {
    MouseRelease release(_owner_ptr);
    _owner_ptr->handle_message(release);
  }
}

void PotBehaviour::set_release_point(const Point& offset) {
  _release_point = offset;
  _release_point_set = true;
}

double PotBehaviour::get_target() const {
  // The target can follow an overshooting raw value past the ends.
  double t = _target;
  clamp_in_place(t, 0, 1);
  return t;
}

}  // namespace pengui
