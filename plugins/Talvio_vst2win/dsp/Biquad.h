// Second-order section in direct form I: y = b0 x + b1 x[n-1] + b2 x[n-2]
// - a1 y[n-1] - a2 y[n-2]. The last two inputs and outputs sit in two-slot
// histories; _mem_pos is the slot of the newest pair, the other slot holds the
// older one. The histories run on across coefficient changes, so a section
// can be retuned in the middle of a stream without a click.
//
// A new section passes its input unchanged. Coefficients are set by the
// designing subclasses (BiquadS, ShapedBiquad).
//
//   ShapedBiquad lp;                    // a Biquad with a design on top
//   lp.process_block(dst, src, 64);    // dst may be src
#pragma once

#include <cstdint>

#include "dsp/EnvFollower.h"

class Biquad {
 public:
  // One step of the recursion.
  inline float process_sample(float x);
  void process_block(float* dst, const float* src, int32_t nbr_spl);
  void process_block_add(float* dst, const float* src, int32_t nbr_spl);
  // As process_block, with a tiny bias that keeps the recursion out of the
  // denormal range when the input falls silent.
  void process_block_anti_denormal(float* dst, const float* src, int32_t nbr_spl);

  // Cubic soft saturation of the output, fed back into the recursion.
  float process_sample_sat(float x, float level);
  void process_block_sat(float* dst, const float* src, int32_t nbr_spl, float level);
  void process_block_sat_inplace(float* buf, int32_t nbr_spl, float level);

  // The output is divided by the follower's level while it exceeds 1.
  // The block forms need at least one sample.
  float process_sample_limited(float x, EnvFollower& env, float gain);
  void process_block_limited(float* dst, const float* src, int32_t nbr_spl, EnvFollower& env, float gain);
  void process_block_limited_inplace(float* buf, int32_t nbr_spl, EnvFollower& env, float gain);

  void saturate_state(float level);
  void clip_state(float limit);
  void set_input_state(float v);
  void clear_buffers();
  bool is_state_clean() const;
  void flush_denormals();

  void copy_coefs(const Biquad& other);
  void get_coefs(float& b0, float& b1, float& b2, float& a1, float& a2) const;

  // The newest (x1, y1) and the older (x2, y2) input and output, for a
  // section run elsewhere (in the lanes of a vector) that continues this one.
  void get_history(float& x1, float& x2, float& y1, float& y2) const;
  // The newest pair goes into slot mem_pos.
  void set_history(float x1, float x2, float y1, float y2, int32_t mem_pos = 0);

  int32_t get_mem_pos() const { return _mem_pos; }
  float get_y_mem(int slot) const { return _y_mem[slot]; }

 protected:
  float _b0 = 1;
  float _b1 = 0;
  float _b2 = 0;
  float _a0 = 1;  // Set to 1 by every design, never read.
  float _a1 = 0;
  float _a2 = 0;
  float _x_mem[2] = {0, 0};
  float _y_mem[2] = {0, 0};
  int32_t _mem_pos = 0;

 private:
  template <class Store, bool BIAS>
  void run_block(float* dst, const float* src, int32_t nbr_spl);
  inline float saturate(float y, float level) const;
};

// True for subnormal values and for negative zero.
bool is_denormal(const float& x);

inline float Biquad::process_sample(float x) {
  const int p = _mem_pos;
  const int o = 1 - p;
  const float y = _b1 * _x_mem[p] + _b2 * _x_mem[o] + _b0 * x - (_a1 * _y_mem[p] + _a2 * _y_mem[o]);
  _x_mem[o] = x;
  _y_mem[o] = y;
  _mem_pos = o;

  return y;
}

// Inline: the band bank copies fifteen sections' settings at every control
// update.
inline void Biquad::copy_coefs(const Biquad& other) {
  _b0 = other._b0;
  _b1 = other._b1;
  _b2 = other._b2;
  _a1 = other._a1;
  _a2 = other._a2;
}

inline void Biquad::get_coefs(float& b0, float& b1, float& b2, float& a1, float& a2) const {
  b0 = _b0;
  b1 = _b1;
  b2 = _b2;
  a1 = _a1;
  a2 = _a2;
}

inline void Biquad::get_history(float& x1, float& x2, float& y1, float& y2) const {
  const int p = _mem_pos;
  x1 = _x_mem[p];
  x2 = _x_mem[1 - p];
  y1 = _y_mem[p];
  y2 = _y_mem[1 - p];
}

inline void Biquad::set_history(float x1, float x2, float y1, float y2, int32_t mem_pos) {
  const int p = mem_pos & 1;
  _x_mem[p] = x1;
  _x_mem[1 - p] = x2;
  _y_mem[p] = y1;
  _y_mem[1 - p] = y2;
  _mem_pos = p;
}
