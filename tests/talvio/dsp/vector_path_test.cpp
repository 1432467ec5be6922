// The vector kernels against the scalar forms they replace, for every set of
// instructions this processor runs: the bank's sections keep each band's
// output to the bit, the exact curve stays within one float step of
// std::atan, the table gives the same floats, and whole streams under random
// automation stay within 1e-6 of full scale of the scalar path.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/DistShaper.h"
#include "dsp/ShapedBiquad.h"
#include "dsp/SignalKernels.h"
#include "dsp_fixture.h"
#include "test_signal.h"

namespace {

using namespace dsp_fixture;

// Distance in float steps (ordered bit patterns); NaN against NaN is 0.
int64_t ulp_distance(float a, float b) {
  // A single NaN yields the largest distance, so any tolerance check fails.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  // Maps the sign-and-magnitude bit pattern onto a single ordered integer line. Negative floats
  // are mirrored, so +0 and −0 both map to 0 and the smallest denormals of each sign lie 2 apart.
  auto key = [](float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return i < 0 ? -int64_t(i & 0x7FFFFFFF) : int64_t(i);
  };
  // Keys fit in 64 bits, so even the distance from −infinity to +infinity cannot overflow.
  return std::abs(key(a) - key(b));
}

std::vector<float> curve_inputs() {
  // Fixed edge values: signed zeros, tiny and huge magnitudes, both infinities and the smallest
  // denormal.
  std::vector<float> x = {0.f, -0.f, 1e-30f, -1e-30f, 1e-8f, 0.42f, 0.4201f, 0.66f / 1.5708f, 1.537f, 1.538f,
                          3.f, -3.f, 31.5f, 32.f, -32.f, 1e6f, 1e30f, -1e30f,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min()};
  // A fixed seed keeps the input set the same on every run.
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> lin(-40, 40), expo(-30, 12);
  for (int i = 0; i < 20000; ++i) x.push_back(lin(gen));
  // Magnitudes from 2^−30 to 2^12 with alternating sign cover many exponents evenly, which a
  // linear draw would miss.
  for (int i = 0; i < 20000; ++i) x.push_back((i % 2 ? 1.f : -1.f) * std::exp2(expo(gen)));
  return x;
}

TEST(VectorPath, EveryProcessorRunsTheBaselineAndTheChosenSet) {
  const auto sets = SignalKernels::supported();
  ASSERT_FALSE(sets.empty());
  // The first set in the list must be the one named sse2, and the last must be the one best()
  // returns.
  EXPECT_STREQ(sets.front()->name, "sse2");
  EXPECT_EQ(sets.back(), &SignalKernels::best());
  auto dsp = make_dsp({44100, true, true});
  // A freshly made DSP and its tap stage both start on best() without being told.
  EXPECT_EQ(dsp->get_kernels(), &SignalKernels::best());
  EXPECT_EQ(dsp->use_tap_stage().get_kernels(), &SignalKernels::best());
}

TEST(VectorPath, ExactCurveWithinOneFloatStepOfTheScalarForm) {
  const std::vector<float> x = curve_inputs();
  std::vector<float> y(x.size()), acc(x.size());
  for (const SignalKernels* k : SignalKernels::supported()) {
    for (double drive : {1.0, 4.0, 10.0}) {
      // Sub-blocks of every length up to 64, so that every tail is seen.
      for (size_t pos = 0, len = 1; pos < x.size(); pos += len, len = len % 64 + 1) {
        // The final block is clipped to the inputs that remain.
        const int n = int(std::min(len, x.size() - pos));
        k->shape_exact(y.data() + pos, x.data() + pos, n, drive);
        // Prefilling with 0.25 makes the add form's result 0.25 plus the shaped value, so an
        // overwrite would show.
        std::fill(acc.begin() + pos, acc.begin() + pos + n, 0.25f);
        k->shape_exact_add(acc.data() + pos, x.data() + pos, n, drive);
      }
      int64_t worst = 0;
      int64_t worst_add = 0;
      for (size_t i = 0; i < x.size(); ++i) {
        // The reference runs in double, since drive is a double, and is then rounded to float.
        const float want = float(DistShaper::shape_exact(x[i] * drive));
        worst = std::max(worst, ulp_distance(y[i], want));
        worst_add = std::max(worst_add, ulp_distance(acc[i], 0.25f + want));
        // Stops at the first input more than one step off, naming the kernel set, the input and
        // the drive.
        ASSERT_LE(ulp_distance(y[i], want), 1) << k->name << " x " << x[i] << " drive " << drive;
      }
      EXPECT_LE(worst_add, 1) << k->name;
    }
  }
  // In place as well.
  for (const SignalKernels* k : SignalKernels::supported()) {
    std::vector<float> buf = {0.3f, -0.7f, 2.f};
    // Source and destination are the same buffer; only the middle element is checked.
    k->shape_exact(buf.data(), buf.data(), 3, 2.0);
    EXPECT_LE(ulp_distance(buf[1], float(DistShaper::shape_exact(-0.7f * 2.0))), 1) << k->name;
  }
}

TEST(VectorPath, TableCurveGivesTheSameFloats) {
  // Sets up the table once, before the kernels and process_sample are compared.
  DistShaper::init_table();
  std::vector<float> x = curve_inputs();
  // NaN and values around ±31.5 and ±32 are added to the shared inputs.
  x.push_back(std::numeric_limits<float>::quiet_NaN());
  x.push_back(-31.5f);
  x.push_back(-32.5f);
  x.push_back(31.4999f);
  std::vector<float> y(x.size());
  for (const SignalKernels* k : SignalKernels::supported()) {
    for (float drive : {1.f, 3.7f}) {
      for (size_t pos = 0, len = 1; pos < x.size(); pos += len, len = len % 64 + 1) {
        const int n = int(std::min(len, x.size() - pos));
        k->shape_table(y.data() + pos, x.data() + pos, n, drive);
      }
      for (size_t i = 0; i < x.size(); ++i) {
        // Here the product is formed in float, and memcmp compares bits, so NaN patterns and the
        // sign of zero must match too.
        const float want = DistShaper::process_sample(drive * x[i]);
        ASSERT_EQ(std::memcmp(&y[i], &want, 4), 0) << k->name << " x " << x[i] << ": " << y[i] << " " << want;
      }
    }
  }
}

TEST(VectorPath, BandDesignsMatchTheScalarUpdate) {
  // Every band the layouts can ask for: harmonics of cutoffs from 40 Hz up,
  // Q = band number, at every rate, and gains other than 1.
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> unit(0, 1);
  for (const SignalKernels* k : SignalKernels::supported()) {
    BankLanes lanes;
    int nbr_coefs = 0;
    int nbr_exact = 0;
    int64_t worst = 0;
    for (int round = 0; round < 4000; ++round) {
      // The sample rate cycles through the five rates, one per round.
      const float fs = std::array<float, 5>{4000, 44100, 48000, 96000, 384000}[round % 5];
      // Each round designs 1 to 16 bands.
      const int nbr = 1 + round % 16;
      ShapedBiquad ref[16];
      for (int band = 0; band < nbr; ++band) {
        ShapedBiquad& f = ref[band];
        f.set_shape(FilterShape::band_pass);
        f.set_sample_freq(fs);
        // The cutoff is (band + 1) × 40 × 2^(0 to 8), capped at 0.475 fs. At 4000 Hz, band 0
        // ranges from 40 Hz up to the cap of 1900 Hz.
        f.set_freq(std::min(0.475f * fs, (band + 1) * 40 * std::exp2(unit(gen) * 8)));
        f.set_q(float(band + 1));
        // Every seventh round draws a resonance in [0.5, 1.5); all other rounds use 1.
        f.set_reso(round % 7 == 0 ? 0.5f + unit(gen) : 1.f);
        f.update();
        // The inputs are read back from each updated reference filter, so both designs start from
        // the same stored values.
        lanes.design_in[BankLanes::D_FREQ][band] = f.get_freq();
        lanes.design_in[BankLanes::D_Q][band] = f.get_q();
        lanes.design_in[BankLanes::D_RESO][band] = f.get_reso();
        lanes.design_in[BankLanes::D_FS][band] = fs;
      }
      // One call designs the first nbr lanes.
      k->design_band_pass(lanes, nbr);
      for (int band = 0; band < nbr; ++band) {
        float want[5];
        ref[band].get_coefs(want[0], want[1], want[2], want[3], want[4]);
        for (int c = 0; c < 5; ++c) {
          const int64_t d = ulp_distance(lanes.design_out[c][band], want[c]);
          worst = std::max(worst, d);
          nbr_exact += d == 0;
          ++nbr_coefs;
        }
      }
    }
    EXPECT_LE(worst, 1) << k->name;
    // Over 4000 rounds there are 34000 bands, or 170000 coefficients. At most 17 of them may
    // differ at all, and none by more than one step.
    EXPECT_GE(nbr_exact, nbr_coefs - nbr_coefs / 10000) << k->name;
  }
}

// Random automation of every parameter in host blocks of random size, the
// same for each DSP given the same seed.
struct Automation {
  // Each instance has its own generator, so two runs with the same seed draw the same sequence.
  explicit Automation(unsigned seed) : gen(seed) {}
  std::mt19937 gen;
  std::uniform_real_distribution<float> nrm{0, 1};
  // Host blocks range from 1 to 600 frames.
  std::uniform_int_distribution<int> len{1, 600};
  // Automation picks from parameters 0 to 7.
  std::uniform_int_distribution<int> param{0, 7};
};

struct Road {
  bool stereo_in;
  bool stereo_out;
  double routing;  // 1: "Post"
  bool twin;
};

// Six roads are listed; the two that use process_twin both have stereo output.
const Road roads[] = {{true, true, 1, false}, {true, true, 0, false}, {false, false, 1, false},
                      {true, false, 0, false}, {false, true, 1, true},  {true, true, 1, true}};

// Runs in through dsp for n frames under the automation; fixed parameters
// (index, natural value) hold throughout.
void run_automated(TalvioDsp& dsp, unsigned seed, const std::vector<float>& in_l, const std::vector<float>& in_r,
                   std::vector<float>& out_l, std::vector<float>& out_r, bool twin,
                   const std::vector<std::pair<int, double>>& fixed) {
  // Because the generator is rebuilt from seed on each call, the reference and every kernel set
  // see identical block sizes and parameter moves.
  Automation a(seed);
  const int n = int(in_l.size());
  // Outputs are cleared so that every run starts from the same buffers.
  std::fill(out_l.begin(), out_l.end(), 0.f);
  std::fill(out_r.begin(), out_r.end(), 0.f);
  for (int pos = 0; pos < n;) {
    // The block is clipped so the last one ends exactly at n.
    const int block = std::min(a.len(a.gen), n - pos);
    // About 30% of blocks move three randomly chosen parameters, and the same one may be chosen
    // more than once.
    if (a.nrm(a.gen) < 0.3f) {
      for (int k = 0; k < 3; ++k) dsp.use_param(a.param(a.gen)).apply_nrm_val(a.nrm(a.gen));
    }
    // Fixed values are applied after the random moves in every block, so automation never
    // overrides them for a processed block.
    for (const auto& [index, value] : fixed) set_nat(dsp, index, value);
    const float* src[2] = {in_l.data() + pos, in_r.data() + pos};
    float* dst[2] = {out_l.data() + pos, out_r.data() + pos};
    if (twin) {
      dsp.process_twin(dst, src, block, false);
    } else {
      dsp.process(dst, src, block, false);
    }
    pos += block;
  }
}

TEST(VectorPath, RandomAutomationMatchesTheScalarPath) {
  const float fs = 44100;
  // 3 s at 44100 Hz is 132300 frames per run.
  const int n = int(fs * 3);
  const std::vector<float> in_l = test_signal::noise(n, 21, 0.9f), in_r = test_signal::noise(n, 22, 0.9f);
  std::vector<float> ref_l(n), ref_r(n), out_l(n), out_r(n);
  unsigned seed = 100;
  for (const Road& road : roads) {
    // Each road gets its own seed, shared by the reference and every kernel set on that road.
    ++seed;
    const std::vector<std::pair<int, double>> fixed = {{ROUTING, road.routing}};
    auto ref = make_dsp({fs, road.stereo_in, road.stereo_out});
    // nullptr selects the scalar path as the reference.
    ref->set_kernels(nullptr);
    run_automated(*ref, seed, in_l, in_r, ref_l, ref_r, road.twin, fixed);
    for (const SignalKernels* k : SignalKernels::supported()) {
      auto dsp = make_dsp({fs, road.stereo_in, road.stereo_out});
      dsp->set_kernels(k);
      run_automated(*dsp, seed, in_l, in_r, out_l, out_r, road.twin, fixed);
      double worst = 0;
      int worst_at = 0;
      for (int i = 0; i < n; ++i) {
        const double d = std::max(std::abs(double(out_l[i]) - ref_l[i]), std::abs(double(out_r[i]) - ref_r[i]));
        // Records the largest difference across both channels and the frame where it occurs.
        if (!(d <= worst)) worst = d, worst_at = i;
      }
      // The tolerance is absolute, against inputs at most 0.9 in amplitude.
      EXPECT_LE(worst, 1e-6) << k->name << " road " << road.stereo_in << road.stereo_out << " routing "
                             << road.routing << " twin " << road.twin << " at frame " << worst_at;
    }
  }
}

// With one band the band sum is that band: the mono roads (tabled curve)
// give the same floats as the scalar path, and so does the stereo bank.
TEST(VectorPath, OneBandGivesTheSameFloats) {
  const float fs = 48000;
  const int n = int(fs * 2);
  const std::vector<float> in_l = test_signal::noise(n, 31, 0.9f), in_r = test_signal::noise(n, 32, 0.9f);
  std::vector<float> ref_l(n), ref_r(n), out_l(n), out_r(n);
  const std::vector<std::pair<int, double>> fixed = {{NBR_BANDS, 2}};
  for (double routing : {0.0, 1.0}) {
    auto ref = make_dsp({fs, false, true});
    ref->set_kernels(nullptr);
    // Mono in and stereo out, with the band count and routing pinned in every block.
    run_automated(*ref, 7, in_l, in_r, ref_l, ref_r, false, {{NBR_BANDS, 2}, {ROUTING, routing}});
    for (const SignalKernels* k : SignalKernels::supported()) {
      auto dsp = make_dsp({fs, false, true});
      dsp->set_kernels(k);
      run_automated(*dsp, 7, in_l, in_r, out_l, out_r, false, {{NBR_BANDS, 2}, {ROUTING, routing}});
      int nbr_diff = 0;
      // Counts every sample whose bits differ, so any difference at all fails the test.
      for (int i = 0; i < n; ++i) nbr_diff += (out_l[i] != ref_l[i]) + (out_r[i] != ref_r[i]);
      EXPECT_EQ(nbr_diff, 0) << k->name << " routing " << routing;
    }
  }

  // The stereo bank alone, its band moving and fading in and out.
  for (const SignalKernels* k : SignalKernels::supported()) {
    auto ref = make_dsp({fs, true, true});
    auto dsp = make_dsp({fs, true, true});
    ref->set_kernels(nullptr);
    dsp->set_kernels(k);
    Automation a(9);
    int nbr_diff = 0;
    // Fixed blocks of 64; every 4096 frames, that is every 64 blocks, new settings are drawn.
    for (int pos = 0; pos + 64 <= n; pos += 64) {
      if (pos % 4096 == 0) {
        const float cutoff = a.nrm(a.gen);
        const float evol = a.nrm(a.gen);
        const float bands = a.nrm(a.gen) < 0.5f ? 0.f : 0.07f;  // no band or one
        // Both DSPs receive identical normalised values.
        for (TalvioDsp* d : {ref.get(), dsp.get()}) {
          d->use_param(CUTOFF).apply_nrm_val(cutoff);
          d->use_param(EVOLUTION).apply_nrm_val(evol);
          d->use_param(NBR_BANDS).apply_nrm_val(bands);
        }
      }
      float ref_out[2][64];
      float out[2][64];
      const float* src[2] = {in_l.data() + pos, in_r.data() + pos};
      float* ref_dst[2] = {ref_out[0], ref_out[1]};
      float* dst[2] = {out[0], out[1]};
      // The full process runs first, so the tap stage is driven and compared with the same block.
      ref->process(ref_dst, src, 64, false);
      dsp->process(dst, src, 64, false);
      // The band bank's own output, before the main branch and the curve.
      ref->use_tap_stage().process_block(ref_dst, src, 64);
      dsp->use_tap_stage().process_block(dst, src, 64);
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 64; ++i) nbr_diff += ref_out[c][i] != out[c][i];
      }
    }
    EXPECT_EQ(nbr_diff, 0) << k->name;
    // The drawn band settings never lead the stage to process more than one band.
    EXPECT_LE(dsp->use_tap_stage().get_nbr_proc_bands(), 1);
  }
}

// The main low-passes riding in the free lane of the band vectors (and the
// two-lane form) give the scalar sections' floats, the anti-denormal bias on
// the same samples, through blocks of every parity.
TEST(VectorPath, MainLowPassesGiveTheSameFloats) {
  // So quiet at first that the bias shows in every output, then loud.
  std::vector<float> in_l = test_signal::noise(20000, 41), in_r = test_signal::noise(20000, 42);
  // Only the first 10000 samples of each channel are scaled down by 1e-18.
  for (int i = 0; i < 10000; ++i) in_l[i] *= 1e-18f, in_r[i] *= 1e-18f;
  for (const SignalKernels* k : SignalKernels::supported()) {
    auto dsp = make_dsp({48000, true, true});
    dsp->set_kernels(k);
    // Settings are applied before reset, so the comparison starts from cleared state.
    set_nat(*dsp, NBR_BANDS, 16);
    set_nat(*dsp, EVOLUTION, -3);
    dsp->reset();
    FilterTapStage& stage = dsp->use_tap_stage();
    // main_arr is run by the kernel set; ref_arr gets the same settings through copy_settings and
    // is run by the scalar sections.
    ShapedBiquad main_arr[2];
    ShapedBiquad ref_arr[2];
    for (int chn = 0; chn < 2; ++chn) {
      main_arr[chn].set_shape(FilterShape::low_pass);
      main_arr[chn].set_sample_freq(48000);
      main_arr[chn].set_freq(700);
      main_arr[chn].set_reso(30);
      main_arr[chn].update();
      ref_arr[chn].copy_settings(main_arr[chn]);
    }
    std::mt19937 gen(8);
    // Random lengths from 1 to 64 give blocks of both parities and every tail.
    std::uniform_int_distribution<int> len(1, 64);
    int nbr_diff = 0;
    int nbr_lanes = 0;
    // The loop ends once fewer than 64 samples remain.
    for (int pos = 0; pos + 64 <= 20000;) {
      const int n = len(gen);
      const float* src[2] = {in_l.data() + pos, in_r.data() + pos};
      float bank[2][64];
      float main_out[2][64];
      float ref[2][64];
      float* bank_arr[2] = {bank[0], bank[1]};
      float* main_out_arr[2] = {main_out[0], main_out[1]};
      dsp->use_tap_stage().set_stereo(true);
      // Blocks starting at a multiple of 3 take the two-lane form; all others ride in the bank's
      // free lane.
      if (pos % 3 == 0) {
        // The two-lane form
        float coef_arr[2][5];
        float hist_arr[2][4];
        for (int chn = 0; chn < 2; ++chn) {
          main_arr[chn].get_coefs(coef_arr[chn][0], coef_arr[chn][1], coef_arr[chn][2], coef_arr[chn][3],
                                  coef_arr[chn][4]);
          main_arr[chn].get_history(hist_arr[chn][0], hist_arr[chn][1], hist_arr[chn][2], hist_arr[chn][3]);
        }
        const int mem_pos = main_arr[0].get_mem_pos();
        // Reads the coefficients and history and updates hist_arr in place, which is why it is
        // written back right after.
        k->run_main_pair(main_out[0], main_out[1], src[0], src[1], n, coef_arr, hist_arr, mem_pos);
        for (int chn = 0; chn < 2; ++chn) {
          // An odd block flips the memory position and an even one keeps it: n = 5 toggles, n = 4
          // does not. The check against the scalar filter's position follows.
          main_arr[chn].set_history(hist_arr[chn][0], hist_arr[chn][1], hist_arr[chn][2], hist_arr[chn][3],
                                    mem_pos ^ (n & 1));
        }
      } else {
        // The stage must accept these main filters before the lane form can carry them.
        ASSERT_TRUE(stage.takes_main(main_arr));
        // The bank's output is left unchecked; only the main outputs are compared.
        stage.process_block_with_main(bank_arr, src, n, main_arr, main_out_arr);
        ++nbr_lanes;
      }
      for (int chn = 0; chn < 2; ++chn) {
        ref_arr[chn].process_block_anti_denormal(ref[chn], src[chn], n);
        // memcmp compares the exact bits, so the bias must land on the same samples with the same
        // value.
        for (int i = 0; i < n; ++i) nbr_diff += std::memcmp(&ref[chn][i], &main_out[chn][i], 4) != 0;
        EXPECT_EQ(main_arr[chn].get_mem_pos(), ref_arr[chn].get_mem_pos());
      }
      pos += n;
    }
    EXPECT_EQ(nbr_diff, 0) << k->name;
    // More than 100 blocks must go through the lane form, so it is really exercised.
    EXPECT_GT(nbr_lanes, 100);
  }
}

}  // namespace
