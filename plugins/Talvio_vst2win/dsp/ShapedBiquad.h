// A BiquadS whose prototype follows one of four shapes: resonant low-pass and
// high-pass (_reso is their Q), peak and band-pass (_q is their Q, _reso
// their linear gain at _freq). The setters only write; update () builds the
// prototype and runs the transform.
//
//   ShapedBiquad bp;
//   bp.set_shape(FilterShape::band_pass);
//   bp.set_freq(2000); bp.set_q(3); bp.set_reso(1);
//   bp.update();
#pragma once

#include <cstdint>

#include "dsp/BiquadS.h"

enum class FilterShape : int32_t { low_pass = 0, high_pass = 1, peak = 2, band_pass = 3 };

class ShapedBiquad : public BiquadS {
 public:
  // A peak of gain 1: the identity.
  ShapedBiquad();

  void update();
  // As update (), the transform's coefficients (b0, b1, b2, a1, a2) worked
  // out elsewhere, in the lanes of a vector.
  void update_with(const float coef_arr[5]);
  void copy_settings(const ShapedBiquad& other);

  void set_shape(FilterShape shape) { _shape = shape; }
  void set_reso(float reso) { _reso = reso; }
  void set_q(float q) { _q = q; }
  FilterShape get_shape() const { return _shape; }
  float get_reso() const { return _reso; }
  float get_q() const { return _q; }

 private:
  void set_prototype();

  FilterShape _shape = FilterShape::peak;
  float _reso = 1;
  float _q = 1;
};

inline void ShapedBiquad::copy_settings(const ShapedBiquad& other) {
  BiquadS::copy_settings(other);
  _shape = other._shape;
  _reso = other._reso;
  _q = other._q;
}
