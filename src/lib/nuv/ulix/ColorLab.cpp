/*
 * Stores an L*a*b* triple and compares, orders and blends triples; interpolate clamps each blended
 * component into its range.
 */
#include "nuv/ulix/ColorLab.h"

namespace nuv::ulix {

namespace {

float clamp_upper_first(float v, float lo, float hi) {
  if (!(v < hi)) v = hi;
  if (v < lo) v = lo;
  return v;
}

}  // namespace

void ColorLab::set(float l, float a, float b) {
  _l = l;
  _a = a;
  _b = b;
}

bool ColorLab::operator<(const ColorLab& o) const {
  if (_l != o._l) return _l < o._l;
  if (_a != o._a) return _a < o._a;
  return _b < o._b;
}

ColorLab ColorLab::interpolate(const ColorLab& from, const ColorLab& to, float t) {
  // E.g. L going from 20 to 80 at t 1.5 gives 110, clamped to 100.
  return ColorLab(clamp_upper_first(from._l + (to._l - from._l) * t, 0, 100),
                  clamp_upper_first(from._a + (to._a - from._a) * t, -128, 128),
                  clamp_upper_first(from._b + (to._b - from._b) * t, -128, 128));
}

}  // namespace nuv::ulix
