/*
 * Runs a two-pole, two-zero filter on single samples or blocks, with optional cubic saturation,
 * envelope limiting or a tiny bias. The history holds two inputs and two outputs in two slots
 * each; _mem_pos names the slot with the newest values, and each step overwrites the other slot
 * and flips it. The block forms share pair_loop, which works two samples per pass in locals and
 * writes the history back, so single-sample and block calls can be mixed on one filter.
 */
#include "dsp/Biquad.h"

#include <bit>

#include "dsp/Prefetch.h"

namespace {

// How a block loop hands each output to the destination.
struct StoreOut {
  static inline void put(float& d, float y) { d = y; }
  static constexpr bool prefetch_dst = false;
};

// Adding reads the destination, so its lines are prefetched along with the source.
struct AddOut {
  static inline void put(float& d, float y) { d += y; }
  static constexpr bool prefetch_dst = true;
};

// Output shaping applied before an output enters the history.
struct NoShape {
  inline float operator()(float y) const { return y; }
};

struct CubicSat {
  float _k;  // 1 / (6 level^2)
  // Cubic soft clip: for level 1, y = 1 gives (1 - 1/6) * 1, about 0.833, while small outputs pass
  // almost unchanged.
  inline float operator()(float y) const { return (1 - y * y * _k) * y; }
};

inline float sat_coef(float level) { return 1 / (level * 6 * level); }

// The paired loop shared by the plain, adding, anti-denormal and saturating
// block forms. The leading sample (when the newest history sits in slot 1)
// and a trailing odd sample go through the one-sample step, so the paired
// part always starts and ends with _mem_pos at 0 and keeps the four history
// values in locals.
template <class Store, bool BIAS, class Shape>
inline void pair_loop(float* dst, const float* src, int32_t nbr_spl, float b0, float b1, float b2, float a1, float a2,
                      float x_mem[2], float y_mem[2], int32_t& mem_pos, Shape shape) {
  if (nbr_spl <= 0) {
    return;
  }

  auto single = [&](int32_t i) {
    const int p = mem_pos;
    const int o = 1 - p;
    const float x = src[i];
    const float y = shape(b1 * x_mem[p] + b2 * x_mem[o] + b0 * x - (a1 * y_mem[p] + a2 * y_mem[o]));
    x_mem[o] = x;
    y_mem[o] = y;
    mem_pos = o;
    Store::put(dst[i], y);
  };

  int32_t pos = 0;
  // Newest history in slot 1: one single step moves it to slot 0, the slot the locals below treat
  // as newest.
  if (mem_pos == 1) {
    single(pos);
    ++pos;
  }

  float x1 = x_mem[0];
  float x2 = x_mem[1];
  float y1 = y_mem[0];
  float y2 = y_mem[1];
  // Rounds the remaining count down to even: with 7 samples and mem_pos 1, pos is 1 and pair_end
  // 7; with mem_pos 0, pair_end is 6 and sample 6 goes through the trailing single step.
  const int32_t pair_end = pos + ((nbr_spl - pos) & ~1);
  for (; pos < pair_end; pos += 2) {
    prefetch_nta(src + pos + 16);
    if (Store::prefetch_dst) {
      prefetch_nta(dst + pos + 16);
    }
    const float xa = src[pos];
    const float xb = src[pos + 1];
    // The bias enters only the first sample of each pair; the single steps at either edge get
    // none.
    const float fa = BIAS ? b0 * xa + 1e-20f : b0 * xa;
    const float ya = shape(b1 * x1 + b2 * x2 + fa - (a1 * y1 + a2 * y2));
    // The second sample takes xa and ya as its newest history, so the pair needs no stores between
    // its two steps.
    const float yb = shape(b1 * xa + b2 * x1 + b0 * xb - (a1 * ya + a2 * y1));
    Store::put(dst[pos], ya);
    Store::put(dst[pos + 1], yb);
    x2 = xa;
    x1 = xb;
    y2 = ya;
    y1 = yb;
  }
  x_mem[0] = x1;
  x_mem[1] = x2;
  y_mem[0] = y1;
  y_mem[1] = y2;

  if (pos < nbr_spl) {
    single(pos);
  }
}

}  // namespace

template <class Store, bool BIAS>
void Biquad::run_block(float* dst, const float* src, int32_t nbr_spl) {
  pair_loop<Store, BIAS>(dst, src, nbr_spl, _b0, _b1, _b2, _a1, _a2, _x_mem, _y_mem, _mem_pos, NoShape{});
}

void Biquad::process_block(float* dst, const float* src, int32_t nbr_spl) {
  run_block<StoreOut, false>(dst, src, nbr_spl);
}

void Biquad::process_block_add(float* dst, const float* src, int32_t nbr_spl) {
  run_block<AddOut, false>(dst, src, nbr_spl);
}

void Biquad::process_block_anti_denormal(float* dst, const float* src, int32_t nbr_spl) {
  run_block<StoreOut, true>(dst, src, nbr_spl);
}

inline float Biquad::saturate(float y, float level) const { return CubicSat{sat_coef(level)}(y); }

float Biquad::process_sample_sat(float x, float level) {
  const int p = _mem_pos;
  const int o = 1 - p;
  const float y = saturate(_b1 * _x_mem[p] + _b2 * _x_mem[o] + _b0 * x - (_a1 * _y_mem[p] + _a2 * _y_mem[o]), level);
  _x_mem[o] = x;
  _y_mem[o] = y;
  _mem_pos = o;

  return y;
}

void Biquad::process_block_sat(float* dst, const float* src, int32_t nbr_spl, float level) {
  pair_loop<StoreOut, false>(dst, src, nbr_spl, _b0, _b1, _b2, _a1, _a2, _x_mem, _y_mem, _mem_pos,
                             CubicSat{sat_coef(level)});
}

void Biquad::process_block_sat_inplace(float* buf, int32_t nbr_spl, float level) {
  process_block_sat(buf, buf, nbr_spl, level);
}

float Biquad::process_sample_limited(float x, EnvFollower& env, float gain) {
  const int p = _mem_pos;
  const int o = 1 - p;
  float y = _b1 * _x_mem[p] + _b2 * _x_mem[o] + _b0 * x - (_a1 * _y_mem[p] + _a2 * _y_mem[o]);
  env.process_sample(y * gain);
  // Limiting acts inside the recursion: the scaled-down output is what enters the history; with a
  // level of 2, y is halved.
  if (env.level > 1) {
    y /= env.level;
  }
  _x_mem[o] = x;
  _y_mem[o] = y;
  _mem_pos = o;

  return y;
}

void Biquad::process_block_limited(float* dst, const float* src, int32_t nbr_spl, EnvFollower& env, float gain) {
  for (int32_t i = 0; i < nbr_spl; ++i) {
    dst[i] = process_sample_limited(src[i], env, gain);
  }
}

void Biquad::process_block_limited_inplace(float* buf, int32_t nbr_spl, EnvFollower& env, float gain) {
  process_block_limited(buf, buf, nbr_spl, env, gain);
}

// Only the newest output is shaped; the older slot is kept as it is.
void Biquad::saturate_state(float level) { _y_mem[_mem_pos] = saturate(_y_mem[_mem_pos], level); }

void Biquad::clip_state(float limit) {
  for (float& y : _y_mem) {
    if (y > limit) {
      y = limit;
    } else if (y < -limit) {
      y = -limit;
    }
  }
}

void Biquad::set_input_state(float v) {
  _x_mem[0] = v;
  _x_mem[1] = v;
}

void Biquad::clear_buffers() {
  _x_mem[0] = 0;
  _x_mem[1] = 0;
  _y_mem[0] = 0;
  _y_mem[1] = 0;
  _mem_pos = 0;
}

bool Biquad::is_state_clean() const { return !is_denormal(_y_mem[0]) && !is_denormal(_y_mem[1]); }

void Biquad::flush_denormals() {
  for (float& y : _y_mem) {
    if (is_denormal(y)) {
      y = 0;
    }
  }
}

bool is_denormal(const float& x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);

  // Zero exponent with any mantissa bit, or the sign bit alone, so -0.0 counts here but +0.0 does
  // not.
  return (bits & 0x7F800000u) == 0 && (bits & 0x807FFFFFu) != 0;
}
