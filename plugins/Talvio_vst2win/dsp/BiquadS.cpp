/*
 * Turns the analog prototype held by BiquadS into the z-domain coefficients of Biquad. Both
 * transforms form w = pi _freq / fs and k = 1 / tan (w), then expand the prototype with the shared
 * bilinear helper: the exact form in double precision, the fast form in float with tan_approx.
 */
#include "dsp/BiquadS.h"

#include <cmath>
#include <numbers>

float tan_approx(float x) {
  const float x2 = x * x;

  return ((x2 * 0.13333334f + 0.33333334f) * x2 + 1) * x;
}

namespace {

// The bilinear transform with k = 1 / tan (w), in the precision of T.
template <class T>
void bilinear(const float num[3], const float den[3], T k, float& b0, float& b1, float& b2, float& a1, float& a2) {
  const T n0 = num[0];
  const T n1 = num[1];
  const T n2 = num[2];
  const T d0 = den[0];
  const T d1 = den[1];
  const T d2 = den[2];
  const T k2 = k * k;
  const T d = d0 + d1 * k + d2 * k2;

  // Each coefficient is divided by d, the constant term of the transformed denominator, which
  // makes a0 equal to 1. At 1000 Hz and 44100 Hz, w ≈ 0.0712 and k ≈ 14.0.
  b0 = static_cast<float>((n0 + n1 * k + n2 * k2) / d);
  b1 = static_cast<float>(2 * (n0 - n2 * k2) / d);
  b2 = static_cast<float>((n0 - n1 * k + n2 * k2) / d);
  a1 = static_cast<float>(2 * (d0 - d2 * k2) / d);
  a2 = static_cast<float>((d0 - d1 * k + d2 * k2) / d);
}

}  // namespace

void BiquadS::transform_s_to_z() {
  const double w = std::numbers::pi * double(_freq) / double(_sample_freq);
  const double k = 1 / std::tan(w);
  bilinear<double>(_s_num, _s_den, k, _b0, _b1, _b2, _a1, _a2);
  _a0 = 1;
}

void BiquadS::transform_s_to_z_approx() {
  const float w = float(std::numbers::pi * double(_freq) / double(_sample_freq));
  const float k = 1 / tan_approx(w);
  bilinear<float>(_s_num, _s_den, k, _b0, _b1, _b2, _a1, _a2);
  _a0 = 1;
}

float BiquadS::warp_ratio(float f) const {
  const float c = float(std::numbers::pi / double(_sample_freq));

  // Equals 1 for f == _freq.
  return std::tan(c * f) / std::tan(c * _freq);
}

float BiquadS::warp_ratio_approx(float f) const {
  const float c = float(std::numbers::pi / double(_sample_freq));

  return tan_approx(c * f) / tan_approx(c * _freq);
}

void BiquadS::set_s_eq(const float num[3], const float den[3]) {
  for (int i = 0; i < 3; ++i) {
    _s_num[i] = num[i];
    _s_den[i] = den[i];
  }
}
