/*
 * Sets the shape's s-domain prototype from _reso and _q, then gets z-domain coefficients from
 * BiquadS's transform or ready-made from the caller.
 */
#include "dsp/ShapedBiquad.h"

ShapedBiquad::ShapedBiquad() {
  for (int i = 0; i < 3; ++i) {
    _s_num[i] = 1;
    _s_den[i] = 1;
  }
  transform_s_to_z();
}

void ShapedBiquad::update() {
  set_prototype();
  transform_s_to_z();
}

void ShapedBiquad::update_with(const float coef_arr[5]) {
  // The prototype still follows the shape, though these coefficients skip the transform.
  set_prototype();
  _b0 = coef_arr[0];
  _b1 = coef_arr[1];
  _b2 = coef_arr[2];
  _a0 = 1;
  _a1 = coef_arr[3];
  _a2 = coef_arr[4];
}

void ShapedBiquad::set_prototype() {
  switch (_shape) {
    case FilterShape::low_pass:
      _s_num[0] = 1;
      _s_num[1] = 0;
      _s_num[2] = 0;
      _s_den[1] = 1 / _reso;
      break;
    case FilterShape::high_pass:
      _s_num[0] = 0;
      _s_num[1] = 0;
      _s_num[2] = 1;
      _s_den[1] = 1 / _reso;
      break;
    case FilterShape::peak:
      _s_num[0] = 1;
      // At s = j the s^0 and s^2 terms cancel, so the gain there is reso.
      _s_num[1] = _reso / _q;
      _s_num[2] = 1;
      _s_den[1] = 1 / _q;
      break;
    case FilterShape::band_pass:
      _s_num[0] = 0;
      _s_num[1] = _reso / _q;
      _s_num[2] = 0;
      _s_den[1] = 1 / _q;
      break;
    default:
      // An unknown shape keeps the previous prototype.
      break;
  }
  // Set for every shape, so each denominator is 1 + s / Q + s^2.
  _s_den[0] = 1;
  _s_den[2] = 1;
}
