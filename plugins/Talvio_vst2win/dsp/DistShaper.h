// The distortion curve S (x) = (2/pi) atan(x pi/2): odd, slope 1 at 0,
// approaching +/-1. process_sample evaluates it through a table of 64 cubic
// segments over [-32, 32), one per unit interval (Hermite cubics through the
// curve and its slope at the integers), constant beyond; shape_exact computes
// it in double precision.
//
// The table is shared by every instance and built once per process by the
// first construction, before any audio runs; afterwards it is only read.
//
//   DistShaper shaper;                   // builds the table if needed
//   y = DistShaper::process_sample(drive * x);
#pragma once

class DistShaper {
 public:
  DistShaper();

  static void init_table();
  static float process_sample(float x);
  static double shape_exact(double x);

  // Values of the table, for inspection
  static float get_below();
  static float get_above();
  static void get_segment(int index, float coef[4]);
  // The segments' coefficients c0 to c3, four floats per segment.
  static const float* use_table();
  // The same by coefficient: 64 c0, then 64 c1, 64 c2 and 64 c3.
  static const float* use_table_by_coef();

  static constexpr int NBR_SEG = 64;
};
