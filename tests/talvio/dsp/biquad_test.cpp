// Second-order sections: pass-through, the four shapes against their analog
// prototypes, the block loops against the one-sample recursion, and the
// saturating, limiting and denormal operations.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/ShapedBiquad.h"
#include "test_signal.h"

namespace {

using cplx = std::complex<double>;

// The analog prototype of a shape, evaluated at s = j * w (w relative to the
// section's frequency).
cplx analog(FilterShape shape, double reso, double q, double w) {
  const cplx s(0, w);
  switch (shape) {
    case FilterShape::low_pass:
      return 1.0 / (s * s + s / reso + 1.0);
    case FilterShape::high_pass:
      return s * s / (s * s + s / reso + 1.0);
    case FilterShape::peak:
      return (s * s + (reso / q) * s + 1.0) / (s * s + s / q + 1.0);
    case FilterShape::band_pass:
      return (reso / q) * s / (s * s + s / q + 1.0);
  }
  return 0;
}

ShapedBiquad make(FilterShape shape, float fs, float f0, float reso, float q) {
  ShapedBiquad f;
  f.set_sample_freq(fs);
  f.set_freq(f0);
  f.set_shape(shape);
  f.set_reso(reso);
  f.set_q(q);
  f.update();
  return f;
}

TEST(Biquad, NewSectionsPassTheInputThrough) {
  const std::vector<float> x = test_signal::noise(257, 1);
  Biquad b;
  BiquadS s;
  ShapedBiquad shaped;
  for (float v : x) {
    EXPECT_EQ(b.process_sample(v), v);
    EXPECT_EQ(s.process_sample(v), v);
    // Numerator equals denominator: the identity up to float rounding.
    EXPECT_NEAR(shaped.process_sample(v), v, 1e-5f);
  }
}

// The bilinear transform maps digital frequency f to the analog frequency
// tan(pi f / fs) / tan(pi f0 / fs): the measured response at f must equal the
// prototype there.
TEST(Biquad, ShapesFollowTheirPrototypesThroughTheWarp) {
  struct Case {
    FilterShape shape;
    float fs, f0, reso, q;
  };
  const Case cases[] = {
      {FilterShape::low_pass, 44100, 1000, 1, 1},    {FilterShape::low_pass, 48000, 5000, 8, 1},
      {FilterShape::high_pass, 44100, 300, 0.7f, 1}, {FilterShape::peak, 96000, 2000, 4, 2},
      {FilterShape::peak, 44100, 2000, 1, 3},        {FilterShape::band_pass, 44100, 1500, 1, 5},
      {FilterShape::band_pass, 8000, 1900, 2, 1},
  };
  for (const Case& c : cases) {
    for (double f : {100.0, 700.0, double(c.f0), 1234.5, 0.4 * c.fs}) {
      ShapedBiquad filter = make(c.shape, c.fs, c.f0, c.reso, c.q);
      const cplx got = test_signal::measure_response(
          [filter](float* dst, const float* src, int n) mutable { filter.process_block(dst, src, n); }, f, c.fs);
      const double w = std::tan(std::numbers::pi * f / c.fs) / std::tan(std::numbers::pi * c.f0 / c.fs);
      const cplx want = analog(c.shape, c.reso, c.q, w);
      EXPECT_NEAR(std::abs(got - want), 0.0, 2e-4 * std::max(1.0, std::abs(want)))
          << "shape " << int(c.shape) << " f0 " << c.f0 << " at " << f << ": " << got << " vs " << want;
    }
  }
}

TEST(Biquad, UnitGainShapes) {
  // A peak of gain 1 is flat; a band-pass of gain 1 has unit gain at its centre.
  for (double f : {50.0, 999.0, 3000.0, 15000.0}) {
    ShapedBiquad peak = make(FilterShape::peak, 44100, 3000, 1, 2);
    EXPECT_NEAR(std::abs(test_signal::measure_response(
                    [peak](float* d, const float* s, int n) mutable { peak.process_block(d, s, n); }, f, 44100)),
                1.0, 1e-4);
  }
  ShapedBiquad bp = make(FilterShape::band_pass, 44100, 3000, 1, 7);
  const cplx at_centre = test_signal::measure_response(
      [bp](float* d, const float* s, int n) mutable { bp.process_block(d, s, n); }, 3000, 44100);
  EXPECT_NEAR(at_centre.real(), 1.0, 1e-3);
  EXPECT_NEAR(at_centre.imag(), 0.0, 1e-3);
}

TEST(Biquad, ApproximateTransformAndWarp) {
  EXPECT_FLOAT_EQ(tan_approx(0.5f), 0.5f + 0.125f / 3 + 2 * 0.03125f / 15);
  // 0.005 % low at pi/10, 1.3 % low at pi/4.
  const double pi = std::numbers::pi;
  EXPECT_NEAR(tan_approx(float(pi / 10)) / std::tan(pi / 10), 1 - 0.00005, 0.00002);
  EXPECT_NEAR(tan_approx(float(pi / 4)) / std::tan(pi / 4), 1 - 0.013, 0.001);

  ShapedBiquad exact = make(FilterShape::low_pass, 44100, 2000, 2, 1);
  EXPECT_FLOAT_EQ(exact.warp_ratio(2000), 1.0f);
  EXPECT_NEAR(exact.warp_ratio(4000), std::tan(pi * 4000 / 44100) / std::tan(pi * 2000 / 44100), 1e-5);
  EXPECT_NEAR(exact.warp_ratio_approx(4000), exact.warp_ratio(4000), 2e-3);

  // At a low frequency the single-precision design matches the exact one.
  ShapedBiquad approx = exact;
  approx.transform_s_to_z_approx();
  const std::vector<float> x = test_signal::noise(512, 3);
  std::vector<float> y_exact(x.size()), y_approx(x.size());
  exact.process_block(y_exact.data(), x.data(), int(x.size()));
  approx.process_block(y_approx.data(), x.data(), int(x.size()));
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y_approx[i], y_exact[i], 2e-3);
}

// Runs one sample at a time: the reference of every block loop.
std::vector<float> one_by_one(Biquad f, const std::vector<float>& x) {
  std::vector<float> y;
  for (float v : x) y.push_back(f.process_sample(v));
  return y;
}

TEST(Biquad, BlockLoopsEqualTheOneSampleStep) {
  const std::vector<float> x = test_signal::noise(67, 5);
  ShapedBiquad proto = make(FilterShape::low_pass, 44100, 3000, 5, 1);
  for (int lead = 0; lead < 2; ++lead) {  // lead 1 enters the block with _mem_pos 1
    for (int n = 0; n <= 9; ++n) {
      Biquad base = proto;
      for (int i = 0; i < 10 + lead; ++i) base.process_sample(x[i]);
      const std::vector<float> part(x.begin() + 20, x.begin() + 20 + n);
      const std::vector<float> want = one_by_one(base, part);

      Biquad store = base, add = base, in_place = base;
      std::vector<float> y(n), acc(n, 0.25f), buf = part;
      store.process_block(y.data(), part.data(), n);
      add.process_block_add(acc.data(), part.data(), n);
      in_place.process_block(buf.data(), buf.data(), n);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(y[i], want[i]);
        EXPECT_EQ(acc[i], 0.25f + want[i]);
        EXPECT_EQ(buf[i], want[i]);
      }
      // The state afterwards is that of the one-sample road.
      Biquad ref = base;
      for (float v : part) ref.process_sample(v);
      EXPECT_EQ(store.get_y_mem(0), ref.get_y_mem(0));
      EXPECT_EQ(store.get_y_mem(1), ref.get_y_mem(1));
      EXPECT_EQ(store.get_mem_pos(), ref.get_mem_pos());
    }
  }
}

TEST(Biquad, LeadingPairAndTrailingSteps) {
  // _mem_pos 1 on entry, 3 samples: one single step and one pair, ending at 0.
  Biquad f = make(FilterShape::band_pass, 44100, 500, 1, 2);
  f.process_sample(0.5f);
  ASSERT_EQ(f.get_mem_pos(), 1);
  const float x[3] = {0.1f, -0.2f, 0.3f};
  float y[3];
  f.process_block(y, x, 3);
  EXPECT_EQ(f.get_mem_pos(), 0);
}

TEST(Biquad, SplittingABlockGivesTheSameOutput) {
  const std::vector<float> x = test_signal::noise(100, 7);
  Biquad one = make(FilterShape::peak, 44100, 800, 3, 2);
  Biquad split = one;
  std::vector<float> y1(100), y2(100, 1.f), acc1(100, 1.f);
  one.process_block(y1.data(), x.data(), 100);
  split.process_block(y2.data(), x.data(), 33);
  split.process_block(y2.data() + 33, x.data() + 33, 0);
  split.process_block(y2.data() + 33, x.data() + 33, 67);
  EXPECT_EQ(y1, y2);
}

TEST(Biquad, AntiDenormalBiasTouchesOnlyPairStarts) {
  // With silence in, the biased loop leaves the section with a tiny,
  // non-denormal state; the plain loop decays towards the denormal range.
  Biquad plain = make(FilterShape::low_pass, 44100, 100, 1, 1);
  Biquad biased = plain;
  std::vector<float> x(64, 0.f), y(64);
  biased.process_block_anti_denormal(y.data(), x.data(), 64);
  EXPECT_EQ(y[0], 1e-20f);  // b0 times nothing plus the bias
  plain.process_block(y.data(), x.data(), 64);
  EXPECT_EQ(y[0], 0.f);

  // A leading single step (mem_pos 1) and a trailing odd step get no bias.
  Biquad lead = make(FilterShape::peak, 44100, 1000, 1, 1);
  lead.process_sample(0.f);
  const float z[1] = {0.f};
  float out[1];
  lead.process_block_anti_denormal(out, z, 1);
  EXPECT_EQ(out[0], 0.f);
  lead.process_block_anti_denormal(out, z, 1);
  EXPECT_EQ(out[0], 0.f);
}

TEST(Biquad, SaturatingLoopsFeedBackTheSaturatedOutput) {
  const std::vector<float> x = test_signal::noise(41, 9, 3.f);
  Biquad base = make(FilterShape::low_pass, 44100, 5000, 4, 1);
  base.process_sample(0.2f);  // enter with _mem_pos 1
  Biquad ref = base, blk = base, inplace = base;
  std::vector<float> y(x.size()), buf = x;
  blk.process_block_sat(y.data(), x.data(), int(x.size()), 2.f);
  inplace.process_block_sat_inplace(buf.data(), int(x.size()), 2.f);
  for (size_t i = 0; i < x.size(); ++i) {
    const float want = ref.process_sample_sat(x[i], 2.f);
    EXPECT_EQ(y[i], want);
    EXPECT_EQ(buf[i], want);
  }
  // The cubic: (1 - y^2 / (6 level^2)) y.
  Biquad id;
  EXPECT_FLOAT_EQ(id.process_sample_sat(1.5f, 1.f), (1 - 2.25f / 6) * 1.5f);
  id.saturate_state(0.5f);
  const float y0 = (1 - 2.25f / 6) * 1.5f;
  EXPECT_FLOAT_EQ(id.get_y_mem(id.get_mem_pos()), (1 - y0 * y0 * (1 / (0.5f * 6 * 0.5f))) * y0);
  Biquad empty = base;
  empty.process_block_sat(y.data(), x.data(), 0, 1.f);
  EXPECT_EQ(empty.get_y_mem(0), base.get_y_mem(0));
  EXPECT_EQ(empty.get_mem_pos(), base.get_mem_pos());
}

TEST(Biquad, LimitingDividesByTheFollowedLevel) {
  // Coefficients 1 and 1: the level is |y gain| after each sample, so every
  // output whose magnitude times gain exceeds 1 comes out at 1 / gain.
  const std::vector<float> x = test_signal::noise(50, 11, 4.f);
  Biquad f;  // identity
  EnvFollower env{0, 1, 1};
  std::vector<float> y(x.size());
  f.process_block_limited(y.data(), x.data(), int(x.size()), env, 2.f);
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i] * 2) > 1) {
      EXPECT_FLOAT_EQ(std::abs(y[i]), 0.5f);
    } else {
      EXPECT_EQ(y[i], x[i]);
    }
  }
  // The follower: equal magnitude counts as falling.
  EnvFollower e{1, 0.5f, 0.25f};
  e.process_sample(-3);
  EXPECT_FLOAT_EQ(e.level, 2);
  e.process_sample(0);
  EXPECT_FLOAT_EQ(e.level, 1.5f);
}

TEST(Biquad, DenormalStateOperations) {
  EXPECT_TRUE(is_denormal(-0.0f));
  EXPECT_TRUE(is_denormal(1e-40f));
  EXPECT_TRUE(is_denormal(-1e-40f));
  EXPECT_FALSE(is_denormal(0.0f));
  EXPECT_FALSE(is_denormal(1e-30f));
  EXPECT_FALSE(is_denormal(1.0f));

  Biquad f;
  f.process_sample(1e-40f);
  EXPECT_FALSE(f.is_state_clean());
  f.flush_denormals();
  EXPECT_TRUE(f.is_state_clean());
  EXPECT_EQ(std::signbit(f.get_y_mem(0)) || std::signbit(f.get_y_mem(1)), false);

  f.process_sample(5.f);
  f.process_sample(-7.f);
  f.clip_state(2.f);
  EXPECT_EQ(std::max(f.get_y_mem(0), f.get_y_mem(1)), 2.f);
  EXPECT_EQ(std::min(f.get_y_mem(0), f.get_y_mem(1)), -2.f);
  f.clear_buffers();
  EXPECT_EQ(f.get_mem_pos(), 0);
  EXPECT_EQ(f.process_sample(0.f), 0.f);

  // Stored inputs count: an identity section outputs x, a delay outputs x[n-1].
  ShapedBiquad hp = make(FilterShape::high_pass, 44100, 1000, 1, 1);
  hp.set_input_state(1.f);
  hp.clear_buffers();
  EXPECT_EQ(hp.process_sample(0.f), 0.f);
}

TEST(Biquad, SettingsCopiesAndUnknownShapes) {
  ShapedBiquad a = make(FilterShape::band_pass, 48000, 1200, 2, 4);
  ShapedBiquad b;
  b.copy_settings(a);
  EXPECT_EQ(b.get_shape(), FilterShape::band_pass);
  EXPECT_EQ(b.get_q(), 4.f);
  EXPECT_EQ(b.get_freq(), 1200.f);
  EXPECT_EQ(b.get_sample_freq(), 48000.f);
  const std::vector<float> x = test_signal::noise(200, 13);
  EXPECT_EQ(one_by_one(a, x), one_by_one(b, x));

  // Shape 4 keeps the last prototype: the same coefficients after update.
  ShapedBiquad c = a;
  c.set_shape(static_cast<FilterShape>(4));
  c.set_reso(9);
  c.set_q(0.5f);
  c.update();
  EXPECT_EQ(one_by_one(a, x), one_by_one(c, x));

  // Retuning keeps the histories running.
  ShapedBiquad d = a;
  for (int i = 0; i < 10; ++i) d.process_sample(x[i]);
  const float y0 = d.get_y_mem(0), y1 = d.get_y_mem(1);
  d.set_freq(3000);
  d.update();
  EXPECT_EQ(d.get_y_mem(0), y0);
  EXPECT_EQ(d.get_y_mem(1), y1);
}

}  // namespace
