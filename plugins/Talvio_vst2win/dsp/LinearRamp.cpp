/*
 * Glides a value by a per-sample step that set_target derives from ramp time and sample rate; tick
 * advances it a whole block at a time.
 */
#include "dsp/LinearRamp.h"

void LinearRamp::set_sample_freq(float fs) {
  if (_step != 0) {
    const float ratio = _sample_freq / fs;
    _step *= ratio;
  }
  _sample_freq = fs;
}

void LinearRamp::set_target(float v) {
  if (_time == 0) {
    set_value(v);
    return;
  }
  _start = float(_value);
  _target = v;
  const float step = (v - _start) / (_time * _sample_freq);
  _step = step;
}

void LinearRamp::tick(int32_t nbr_spl) {
  if (_step == 0) {
    return;
  }
  _value += nbr_spl * _step;
  // Non-negative once the target is reached or passed, so a block that overshoots is clamped to
  // the target.
  if ((_value - _target) * _step >= 0) {
    settle();
  }
}

void LinearRamp::set_value(float v) {
  _start = v;
  _target = v;
  _value = v;
  _step = 0;
}

void LinearRamp::settle() {
  _step = 0;
  _start = _target;
  _value = _target;
}
