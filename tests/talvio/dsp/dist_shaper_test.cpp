// The distortion curve: exact form, the table of 64 cubic segments, its
// departures from the curve and its behaviour outside [-32, 32).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dsp/DistShaper.h"

namespace {

// The reference curve 2/π·atan(πx/2), with slope 1 at 0 and limits ±1; at x = 1 it gives 0.63909.
double curve(double x) { return 2 / std::numbers::pi * std::atan(x * std::numbers::pi / 2); }

TEST(DistShaper, TableValues) {
  DistShaper shaper;
  EXPECT_EQ(DistShaper::shape_exact(0), 0);
  EXPECT_NEAR(DistShaper::shape_exact(1), 0.63909, 1e-5);
  EXPECT_NEAR(DistShaper::shape_exact(0.5), 0.4238, 1e-4);
  EXPECT_EQ(DistShaper::process_sample(0), 0.f);
  EXPECT_NEAR(DistShaper::process_sample(1), 0.63909, 1e-5);
  // The table gives 0.4085 at 0.5, about 0.015 below the exact 0.4238, close to the largest
  // departure found further down.
  EXPECT_NEAR(DistShaper::process_sample(0.5f), 0.4085, 1e-4);
  // 0.98733652 is the curve at ±32, so the clamped outputs meet the ends of the outermost
  // segments.
  EXPECT_NEAR(DistShaper::get_above(), 0.98733652, 1e-7);
  EXPECT_NEAR(DistShaper::get_below(), -0.98733652, 1e-7);
  EXPECT_EQ(DistShaper::process_sample(32.6f), DistShaper::get_above());
  EXPECT_EQ(DistShaper::process_sample(-40), DistShaper::get_below());
  EXPECT_EQ(DistShaper::process_sample(1e30f), DistShaper::get_above());
  EXPECT_EQ(DistShaper::process_sample(-1e30f), DistShaper::get_below());

  // 31.9 lies in segment 63, evaluated in float.
  float c[4];
  DistShaper::get_segment(63, c);
  const float x = 31.9f;
  EXPECT_EQ(DistShaper::process_sample(x), ((c[3] * x + c[2]) * x + c[1]) * x + c[0]);
  EXPECT_NEAR(DistShaper::process_sample(x), curve(x), 1e-6);
}

TEST(DistShaper, SegmentsAreHermiteCubicsThroughTheKnots) {
  DistShaper shaper;
  for (int j = 0; j < DistShaper::NBR_SEG; ++j) {
    float c[4];
    DistShaper::get_segment(j, c);
    // Horner evaluation of the float coefficients in double, with dp as its derivative.
    auto p = [&](double x) { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; };
    auto dp = [&](double x) { return (3 * c[3] * x + 2 * c[2]) * x + c[1]; };
    // Segment j spans [j - 32, j - 31], so the 64 segments cover [-32, 32) and each is checked at
    // both knots.
    for (double k : {j - 32.0, j - 31.0}) {
      // The float coefficients of segments far from 0 lose a little.
      const double tol = 2e-7 * (1 + k * k * std::abs(k));
      EXPECT_NEAR(p(k), curve(k), tol) << "segment " << j << " at " << k;
      // The curve's derivative, 1 / (1 + (πk/2)²).
      const double slope = 1 / (1 + k * k * std::numbers::pi * std::numbers::pi / 4);
      EXPECT_NEAR(dp(k), slope, 1e-5 * (1 + k * k)) << "segment " << j << " at " << k;
    }
  }
}

TEST(DistShaper, DepartsFromTheCurveAsExpected) {
  DistShaper shaper;
  double worst = 0, worst_at = 0;
  for (int i = 0; i <= 64000; ++i) {
    const double x = -32 + i * 0.001;
    // Both sides take float(x), so only the table's error is measured, not the rounding of x.
    const double diff = std::abs(DistShaper::process_sample(float(x)) - curve(float(x)));
    if (diff > worst) worst = diff, worst_at = std::abs(x);
    if (std::abs(x) > 2) {
      EXPECT_LT(diff, 0.0003) << x;
    }
    if (std::abs(x) > 5) {
      EXPECT_LT(diff, 0.00001) << x;
    }
    // Odd up to float rounding.
    const float y = DistShaper::process_sample(float(x));
    EXPECT_NEAR(DistShaper::process_sample(-float(x)), -y, 4e-7) << x;
  }
  EXPECT_NEAR(worst, 0.016, 0.001);
  EXPECT_NEAR(worst_at, 0.43, 0.03);
}

TEST(DistShaper, BuildingTwiceChangesNothing) {
  DistShaper first;
  float before[4];
  DistShaper::get_segment(40, before);
  DistShaper second;
  // Rebuilding the table after a second construction must leave segment 40 bit-identical.
  DistShaper::init_table();
  float after[4];
  DistShaper::get_segment(40, after);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], after[i]);
}

}  // namespace
