// Small integer and rounding functions that every pixel computation of the
// toolkit shares. Rounding to nearest is floor(v + 0.5): halves go up, also
// for negative values (-2.5 gives -2). The window keeps the processor in its
// round-to-nearest mode while the toolkit runs, which these rely on.
#pragma once

#include <cmath>
#include <cstdint>

namespace pengui {

constexpr int32_t max_int(int32_t a, int32_t b) { return a < b ? b : a; }
constexpr int32_t min_int(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t clamp_int(int32_t v, int32_t lo, int32_t hi) { return max_int(min_int(v, hi), lo); }
inline bool is_near(double a, double b, double tolerance) { return tolerance >= std::fabs(a - b); }
constexpr int32_t abs_int(int32_t v) { return v < 0 ? -v : v; }

// An integral double to int32, saturating at the ends of the range (NaN gives
// 0), so that a wild position never makes an undefined conversion.
inline int32_t saturate_int(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}
inline int32_t floor_int(double v) { return saturate_int(std::floor(v)); }
inline int32_t ceil_int(double v) { return saturate_int(std::ceil(v)); }
inline int32_t round_int(double v) { return saturate_int(std::floor(v + 0.5)); }
// a + b, saturating at the ends of the int32 range.
constexpr int32_t add_sat(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) + b;
  return s < INT32_MIN ? INT32_MIN : (s > INT32_MAX ? INT32_MAX : int32_t(s));
}

// base to the power exp by squaring; a negative exponent gives 1 / base^-exp
// in integer division (so 0 for |base| > 1).
int32_t ipow(int32_t base, int32_t exp);

constexpr int32_t sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
constexpr int32_t sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Clamps v in place to lo .. hi.
inline void clamp_in_place(double& v, double lo, double hi) {
  if (v < lo) v = lo;
  else if (v > hi) v = hi;
}

}  // namespace pengui
