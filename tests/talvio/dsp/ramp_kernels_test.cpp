// Linear ramps and the buffer kernels.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dsp/BufMix.h"
#include "dsp/LinearRamp.h"
#include "test_signal.h"

namespace {

// 68 ticks of 64 are 4352 samples, about 0.987 of the way. The 69th tick reaches 4416 samples,
// past 4410, so the value can only be exactly 1 if the ramp clamps to its target instead of adding
// a 69th step.
TEST(LinearRamp, ReachesItsTargetAfterTheRampTime) {
  // 0 to 1 in 0.1 s at 44100 Hz: step 1/4410; below 1 after 68 ticks of 64,
  // exactly 1 and settled on the 69th.
  LinearRamp r;
  r.set_target(1);
  // The step is compared with the float quotient widened to double. A step computed in double
  // precision would differ by far more than the four double steps that EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(r.get_step(), double(1.f / 4410.f));
  for (int i = 0; i < 68; ++i) r.tick(64);
  EXPECT_LT(r.get_value(), 1.f);
  EXPECT_TRUE(r.is_moving());
  r.tick(64);
  // Exact equality holds only if the overshooting tick lands on the target itself, not on a sum of
  // 69 rounded steps.
  EXPECT_EQ(r.get_value(), 1.f);
  EXPECT_FALSE(r.is_moving());
}

TEST(LinearRamp, JumpsSettlesAndRestarts) {
  LinearRamp r;
  // With a ramp time of 0, set_target moves the value at once and leaves nothing to tick.
  r.set_time(0);
  r.set_target(5);
  EXPECT_EQ(r.get_value(), 5.f);
  EXPECT_FALSE(r.is_moving());
  // Ticking a settled ramp must not move its value.
  r.tick(64);
  EXPECT_EQ(r.get_value(), 5.f);

  // The current value as target: no movement, but the target is recorded.
  LinearRamp s;
  s.set_value(2);
  s.set_target(2);
  EXPECT_FALSE(s.is_moving());
  EXPECT_EQ(s.get_target(), 2.f);

  // A new target mid-ramp starts a full-length ramp from where it stands.
  s.set_target(4);
  // 20 ticks of 64 are 1280 of the 4410 samples, so mid is about 2 + 2 × 1280 / 4410 ≈ 2.58.
  for (int i = 0; i < 20; ++i) s.tick(64);
  const float mid = s.get_value();
  s.set_target(0);
  // The new step divides the whole distance from mid over the full 4410 samples, in float: about
  // −2.58 / 4410. It is not scaled to the time left over from the old ramp.
  EXPECT_DOUBLE_EQ(s.get_step(), double((0 - mid) / (0.1f * 44100.f)));
  // settle jumps straight to the target, whatever part of the ramp remains.
  s.settle();
  EXPECT_EQ(s.get_value(), 0.f);
  EXPECT_FALSE(s.is_moving());
}

TEST(LinearRamp, SampleRateChangeKeepsTheRemainingTime) {
  LinearRamp r;
  r.set_target(1);
  // After 441 samples, 0.9 of the distance remains.
  r.tick(441);  // 10 ms of 100
  const double step = r.get_step();
  // Halving the rate doubles the per-sample step, because the remaining 0.9 must still take 90 ms.
  // That is 0.9 / 1984.5 = 1 / 2205, twice 1 / 4410.
  r.set_sample_freq(22050);
  EXPECT_DOUBLE_EQ(r.get_step(), 2 * step);
  // 90 ms remain: 1984.5 samples at 22050 Hz.
  r.tick(1984);
  EXPECT_TRUE(r.is_moving());
  // The 1985th sample overshoots, and the ramp clamps onto 1.
  r.tick(1);
  EXPECT_FALSE(r.is_moving());
  EXPECT_EQ(r.get_value(), 1.f);

  // A ramp that never received a target stays settled through a rate change.
  LinearRamp settled;
  settled.set_sample_freq(96000);
  EXPECT_FALSE(settled.is_moving());
}

// Fixture buffers: six arrays of 2 n floats (long enough for interleaved ones).
struct Bufs {
  // The length is odd. Each buffer holds 2n floats, so the interleaved forms can read or write 2n
  // values without overrunning.
  static constexpr int n = 9;
  std::array<std::vector<float>, 6> a;
  explicit Bufs(unsigned seed) {
    // Each buffer is seeded with seed + i, so its contents are distinct. Two Bufs built from the
    // same seed are identical, which lets got and want start equal.
    for (int i = 0; i < 6; ++i) a[i] = test_signal::noise(2 * n, seed + i);
  }
  // Returns the raw storage of buffer i. The vectors are never resized, so the pointer stays valid
  // for the fixture's life.
  float* operator[](int i) { return a[i].data(); }
};

// g_i of a ramp from b to e over n samples, accumulated as the kernels do.
std::vector<float> ramp_gains(float b, float e, int n) {
  // Gains are built by repeated float addition rather than b + i·s, so they carry the same
  // rounding as a running sum. With b = 0.5, e = −1.25 and n = 9, s ≈ −0.1944 and the last gain is
  // about −1.056, never e itself.
  std::vector<float> g(n);
  const float s = (e - b) / n;
  float v = b;
  for (int i = 0; i < n; ++i, v += s) g[i] = v;
  return g;
}

// Pairs a whole-block ramp kernel with the single-element formula it must reproduce.
struct KernelCase {
  const char* name;
  // Runs the kernel over n samples with start gain g0 and end gain g1 on the fixture's fixed
  // buffers.
  std::function<void(Bufs&, int, float, float)> kernel;  // the _ramp form
  // Applies the formula to index i alone. The grouping matters: copy_2_1 is g·(a + b), not g·a +
  // g·b.
  std::function<void(Bufs&, int, float)> element;        // element i with gain g
};

TEST(BufMix, RampKernelsMatchTheirElementFormulas) {
  const KernelCase cases[] = {
      {"scale_1", [](Bufs& b, int n, float g0, float g1) { BufMix::scale_1_ramp(b[0], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] *= g; }},
      {"scale_2", [](Bufs& b, int n, float g0, float g1) { BufMix::scale_2_ramp(b[0], b[1], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] *= g, b[1][i] *= g; }},
      {"copy_1_1", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_1_1_ramp(b[0], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = g * b[2][i]; }},
      {"copy_1_2", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_1_2_ramp(b[0], b[1], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = b[1][i] = g * b[2][i]; }},
      {"copy_2_1", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_2_1_ramp(b[0], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = g * (b[2][i] + b[3][i]); }},
      {"copy_2_2", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_2_2_ramp(b[0], b[1], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = g * b[2][i], b[1][i] = g * b[3][i]; }},
      {"xfade", [](Bufs& b, int n, float g0, float g1) { BufMix::xfade_ramp(b[0], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = b[2][i] + g * (b[3][i] - b[2][i]); }},
      {"copy_1_2i", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_1_2i_ramp(b[0], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][2 * i] = b[0][2 * i + 1] = g * b[2][i]; }},
      {"copy_2_2i", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_2_2i_ramp(b[0], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][2 * i] = g * b[2][i], b[0][2 * i + 1] = g * b[3][i]; }},
      {"copy_2i_1", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_2i_1_ramp(b[0], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = g * (b[2][2 * i] + b[2][2 * i + 1]); }},
      {"copy_2i_2", [](Bufs& b, int n, float g0, float g1) { BufMix::copy_2i_2_ramp(b[0], b[1], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = g * b[2][2 * i], b[1][i] = g * b[2][2 * i + 1]; }},
      {"mix_1_1", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_1_1_ramp(b[0], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] += g * b[2][i]; }},
      {"mix_1_2", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_1_2_ramp(b[0], b[1], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] += g * b[2][i], b[1][i] += g * b[2][i]; }},
      {"mix_2_1", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_2_1_ramp(b[0], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] += g * (b[2][i] + b[3][i]); }},
      {"mix_2_2", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_2_2_ramp(b[0], b[1], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] += g * b[2][i], b[1][i] += g * b[3][i]; }},
      {"mix_1_2i", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_1_2i_ramp(b[0], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][2 * i] += g * b[2][i], b[0][2 * i + 1] += g * b[2][i]; }},
      {"mix_2_2i", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_2_2i_ramp(b[0], b[2], b[3], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][2 * i] += g * b[2][i], b[0][2 * i + 1] += g * b[3][i]; }},
      {"mix_2i_1", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_2i_1_ramp(b[0], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] += g * (b[2][2 * i] + b[2][2 * i + 1]); }},
      {"mix_2i_2", [](Bufs& b, int n, float g0, float g1) { BufMix::mix_2i_2_ramp(b[0], b[1], b[2], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] += g * b[2][2 * i], b[1][i] += g * b[2][2 * i + 1]; }},
      {"fill", [](Bufs& b, int n, float g0, float g1) { BufMix::fill_ramp(b[0], n, g0, g1); },
       [](Bufs& b, int i, float g) { b[0][i] = g; }},
  };
  // The same start and end gains feed both the kernel and the precomputed gains list.
  const int n = Bufs::n;
  const std::vector<float> gains = ramp_gains(0.5f, -1.25f, n);
  for (const KernelCase& c : cases) {
    // Both fixtures use seed 1, so their six buffers start bit-identical.
    Bufs got(1), want(1);
    c.kernel(got, n, 0.5f, -1.25f);
    // Builds the expectation one index at a time on the twin fixture.
    for (int i = 0; i < n; ++i) c.element(want, i, gains[i]);
    // All six buffers are compared, not only the outputs, so any write to a buffer the kernel
    // should leave alone also fails. The float vectors must match bit for bit.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got.a[k], want.a[k]) << c.name << " buffer " << k;
  }
}

TEST(BufMix, GainModes) {
  const int n = 4;
  const std::vector<float> src = {1, 2, 3, 4};
  std::vector<float> dst(n);
  // The ramp stops one step short of its end.
  BufMix::copy_1_1_ramp(dst.data(), src.data(), n, 0, 1);
  // The gain rises by 0.25 per sample, giving gains 0, 0.25, 0.5 and 0.75. Times {1, 2, 3, 4},
  // that is {0, 0.5, 1.5, 3}.
  EXPECT_EQ(dst, (std::vector<float>{0, 0.5f, 1.5f, 3}));
  // With differing gains, the _auto form gives the ramp form's result.
  BufMix::copy_1_1_auto(dst.data(), src.data(), n, 0, 1);
  EXPECT_EQ(dst, (std::vector<float>{0, 0.5f, 1.5f, 3}));
  // With equal gains, _auto applies a constant gain: 2 × {1, 2, 3, 4}.
  BufMix::copy_1_1_auto(dst.data(), src.data(), n, 2, 2);
  EXPECT_EQ(dst, (std::vector<float>{2, 4, 6, 8}));
  BufMix::copy_1_1_gain(dst.data(), src.data(), n, -1);
  EXPECT_EQ(dst, (std::vector<float>{-1, -2, -3, -4}));
  // Plain forms take no gain.
  BufMix::mix_1_1(dst.data(), src.data(), n);
  EXPECT_EQ(dst, (std::vector<float>(4, 0.f)));

  // A cross-fade at 0 is the first source exactly.
  const std::vector<float> b = {3, 7, -5, 3.25f};
  // With the gain fixed at 0, a + 0·(b − a) is a exactly.
  BufMix::xfade_auto(dst.data(), src.data(), b.data(), n, 0, 0);
  EXPECT_EQ(dst, src);
  // At gain 1, a + (b − a) returns each value of b exactly, since every sum here is exact in
  // float: 4 + (3.25 − 4) = 3.25.
  BufMix::xfade(dst.data(), src.data(), b.data(), n, 1);
  EXPECT_EQ(dst, b);

  // sum_diff twice doubles.
  std::vector<float> l = {1}, r = {2};
  // The expectations fit l ← l + r, r ← l − r: (1, 2) becomes (3, −1), then (2, 4).
  BufMix::sum_diff(l.data(), r.data(), 1);
  BufMix::sum_diff(l.data(), r.data(), 1);
  EXPECT_EQ(l[0], 2);
  EXPECT_EQ(r[0], 4);

  // clear of 0 samples writes nothing.
  std::vector<float> keep = {9};
  // A count of 0 leaves the buffer as it was.
  BufMix::clear(keep.data(), 0);
  EXPECT_EQ(keep[0], 9);
  BufMix::clear(keep.data(), 1);
  EXPECT_EQ(keep[0], 0);
}

TEST(BufMix, PlainFormsCopiesAndProducts) {
  Bufs got(3), want(3);
  const int n = Bufs::n;
  // Buffers 0 and 1 receive copies of buffer 2 here and are multiplied in place further down.
  BufMix::copy_1_2(got[0], got[1], got[2], n);
  // Buffer 2 goes to 3 and buffer 5 goes to 4.
  BufMix::copy_2_2(got[3], got[4], got[2], got[5], n);
  // A length of 0 writes nothing, so buffers 3 and 4 keep the copies just made.
  BufMix::copy_1_2(got[3], got[4], got[2], 0);
  // Each destination is multiplied in place by its source. The same buffer 5 serves as both
  // sources.
  BufMix::mult_2_2(got[0], got[1], got[5], got[5], n);
  for (int i = 0; i < n; ++i) {
    // The expectation reads want's untouched buffers 2 and 5, which hold the same data got started
    // with.
    want[0][i] = want[2][i] * want[5][i];
    want[1][i] = want[2][i] * want[5][i];
    want[3][i] = want[2][i];
    want[4][i] = want[5][i];
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(got.a[k], want.a[k]) << k;

  // Every plain form equals its gain form with gain 1, in place as well.
  Bufs p(4), q(4);
  // p and q run the same sequence of buffers in the same order. Later lines read buffers that
  // earlier lines wrote, so both sides must stay in step.
  BufMix::copy_2i_2(p[0], p[1], p[2], n);
  BufMix::copy_2i_2_gain(q[0], q[1], q[2], n, 1);
  BufMix::mix_2_2i(p[3], p[4], p[5], n);
  BufMix::mix_2_2i_gain(q[3], q[4], q[5], n, 1);
  // The destination is also the first source, so the kernel must read each element before writing
  // it.
  BufMix::mix_2_1(p[4], p[4], p[5], n);
  BufMix::mix_2_1_gain(q[4], q[4], q[5], n, 1);
  BufMix::copy_2_1(p[5], p[5], p[0], n);
  BufMix::copy_2_1_gain(q[5], q[5], q[0], n, 1);
  // One two-output multiply must equal two single multiplies by the same source.
  BufMix::mult_1_2(p[0], p[1], p[2], n);
  BufMix::mult_1_1(q[0], q[2], n);
  BufMix::mult_1_1(q[1], q[2], n);
  // Adding DC to two buffers must equal two single additions.
  BufMix::add_dc_2(p[2], p[3], n, 0.5f);
  BufMix::add_dc_1(q[2], n, 0.5f);
  BufMix::add_dc_1(q[3], n, 0.5f);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(p.a[k], q.a[k]) << k;
}

TEST(BufMix, PanAndMatrixKernels) {
  const int n = Bufs::n;
  Bufs got(5), want(5);
  // Two gains ramp with one reciprocal of n.
  const float inv = 1.f / n;
  // Gain on buffer 0 falls from 1 to 0 while gain on buffer 1 rises from 0 to 1, both on source
  // buffer 2.
  BufMix::pan_1_2_ramp(got[0], got[1], got[2], n, 1, 0, 0, 1);
  // Constant gains are added into buffers 3 and 4; the −2 shows a negative gain is allowed.
  BufMix::mix_pan_1_2(got[3], got[4], got[2], n, 0.25f, -2);
  float g0 = 1, g1 = 0;
  // The two gains advance together after each sample, matching the kernel's accumulation.
  for (int i = 0; i < n; ++i, g0 += (0 - 1) * inv, g1 += (1 - 0) * inv) {
    want[0][i] = g0 * want[2][i];
    want[1][i] = g1 * want[2][i];
    want[3][i] += 0.25f * want[2][i];
    want[4][i] += -2 * want[2][i];
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(got.a[k], want.a[k]) << k;

  // out0 = m0 in0 + m2 in1, out1 = m1 in0 + m3 in1.
  Bufs m(6), mw(6);
  // By the layout above, input 0 feeds the outputs with 1 and 2, and input 1 feeds them with 3 and
  // 4.
  const MixMatrix mat(1, 2, 3, 4);
  BufMix::matrix_2_2(m[0], m[1], m[2], m[3], n, mat);
  // Equal start and end matrices make _auto a constant matrix that adds into its outputs.
  BufMix::mix_matrix_2_2_auto(m[4], m[5], m[2], m[3], n, mat, mat);
  for (int i = 0; i < n; ++i) {
    mw[0][i] = 1 * mw[2][i] + 3 * mw[3][i];
    mw[1][i] = 2 * mw[2][i] + 4 * mw[3][i];
    mw[4][i] += 1 * mw[2][i] + 3 * mw[3][i];
    mw[5][i] += 2 * mw[2][i] + 4 * mw[3][i];
  }
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.a[k], mw.a[k]) << k;

  // A matrix ramp moves every element by (end - beg) / n per sample.
  std::vector<float> one(4, 1.f), zero(4, 0.f), d0(4), d1(4);
  // Input 1 is all zeros, so m2 and m3 ramping to 5 leave no trace. d0 follows m0 from 0 toward 1
  // and d1 follows m1 toward −1, in steps of 0.25.
  BufMix::matrix_2_2_ramp(d0.data(), d1.data(), one.data(), zero.data(), 4, MixMatrix(0, 0, 0, 0),
                          MixMatrix(1, -1, 5, 5));
  EXPECT_EQ(d0, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(d1, (std::vector<float>{0, -0.25f, -0.5f, -0.75f}));

  MixMatrix acc(1, 1, 1, 1);
  // (1, 1, 1, 1) + (1, 2, 3, 4) gives (2, 3, 4, 5); subtracting (0, 0, 0, 1) gives (2, 3, 4, 4);
  // doubling gives (4, 6, 8, 8).
  acc += MixMatrix(1, 2, 3, 4);
  acc -= MixMatrix(0, 0, 0, 1);
  acc *= 2;
  EXPECT_TRUE(acc == MixMatrix(4, 6, 8, 8));
  // Equality checks every element, including the last, which differs here.
  EXPECT_FALSE(acc == MixMatrix(4, 6, 8, 9));
}

}  // namespace
