// A Biquad designed from an analog second-order prototype
// H(s) = (N0 + N1 s + N2 s^2) / (D0 + D1 s + D2 s^2), where s = j is the
// frequency _freq, through the bilinear transform with pre-warping at _freq.
// The setters only write; a transform must follow for the coefficients to
// change. A new section has a unity prototype but no transform has run: it
// passes its input unchanged until its owner designs it.
//
//   BiquadS f;
//   f.set_sample_freq(48000); f.set_freq(500);
//   f.set_s_eq(num, den);
//   f.transform_s_to_z();
#pragma once

#include "dsp/Biquad.h"

// x + x^3/3 + 2x^5/15, without range reduction.
float tan_approx(float x);

class BiquadS : public Biquad {
 public:
  // Exact tangent, formed in double precision.
  void transform_s_to_z();
  // Single precision with tan_approx.
  void transform_s_to_z_approx();

  // Normalised analog frequency at which f lands after pre-warping.
  float warp_ratio(float f) const;
  float warp_ratio_approx(float f) const;

  void copy_settings(const BiquadS& other);

  float get_sample_freq() const { return _sample_freq; }
  float get_freq() const { return _freq; }
  void set_sample_freq(float fs) { _sample_freq = fs; }
  void set_freq(float f) { _freq = f; }
  void set_s_eq(const float num[3], const float den[3]);

 protected:
  float _s_num[3] = {1, 2, 1};
  float _s_den[3] = {1, 2, 1};
  float _sample_freq = 44100;
  float _freq = 1000;
};

inline void BiquadS::copy_settings(const BiquadS& other) {
  copy_coefs(other);
  _sample_freq = other._sample_freq;
  _freq = other._freq;
  for (int i = 0; i < 3; ++i) {
    _s_num[i] = other._s_num[i];
    _s_den[i] = other._s_den[i];
  }
}
