// A value that glides linearly to a new target over a fixed time, so that a
// parameter change does not jump. The owner ticks it once per control block
// with the block's sample count and reads the value in between, so the value
// moves in steps of one block. A step of 0 means settled.
//
//   LinearRamp cutoff;                  // 0.1 s at 44100 Hz
//   cutoff.set_sample_freq(fs);
//   cutoff.set_target(2000);
//   cutoff.tick(64);  float f = cutoff.get_value();
#pragma once

#include <cstdint>

class LinearRamp {
 public:
  // Rescales a running step so that the remaining time in seconds stays.
  void set_sample_freq(float fs);
  // A new target restarts a full-length ramp from the current value; with
  // a time of 0 the value jumps.
  void set_target(float v);
  void tick(int32_t nbr_spl);
  // A running ramp keeps its step until the next set_target.
  void set_time(float t) { _time = t; }
  void set_value(float v);
  void settle();

  float get_value() const { return float(_value); }
  float get_target() const { return _target; }
  double get_step() const { return _step; }
  bool is_moving() const { return _step != 0; }

 private:
  float _time = 0.1f;          // s
  float _sample_freq = 44100;  // Hz
  float _start = 0;
  float _target = 0;
  double _value = 0;
  double _step = 0;  // Per sample
};
