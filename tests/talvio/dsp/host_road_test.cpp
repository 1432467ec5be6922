// The signal path through the plug-in's real entry: the built library loaded
// by our test host, parameters set through the host's setParameter, audio
// through processReplacing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VstHost.h"
#include "dsp_fixture.h"
#include "test_signal.h"
#include "plugin_suite.h"

namespace {

using namespace dsp_fixture;

class HostRoad : public PluginSuite {
 protected:
  // Loads the built plug-in library once for the whole suite, so each test only creates hosted
  // instances from entry().
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }
};

// Uniform noise at 0.5 plus a sine of 0.031 radians per sample; a different seed per channel keeps
// left and right apart, so swapped channels would fail.
std::vector<float> stereo_signal(int n, unsigned seed) {
  std::vector<float> x = test_signal::noise(n, seed, 0.5f);
  for (int i = 0; i < n; ++i) x[i] += 0.4f * float(std::sin(0.031 * i));
  return x;
}

// Sample for sample what the DSP gives when driven directly with the same
// values, rate and blocks.
TEST_F(HostRoad, SameSoundAsTheDspDrivenDirectly) {
  // The eight normalised values in parameter index order; index 4 at 1 selects post routing.
  const float nrm[8] = {0.45f, 0.3f, 0.6f, 0.4f, 1.f, 0.2f, 0.7f, 0.65f};
  for (float fs : {8000.f, 44100.f, 96000.f}) {
    auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(fx);
    for (int i = 0; i < 8; ++i) fx->effect()->setParameter(fx->effect(), i, nrm[i]);
    // Block size 300 matches the run() call below, so both paths split the audio at the same
    // points, as the exact equality needs.
    fx->start(fs, 300);
    const int n = 6000;
    std::vector<std::vector<float>> in = {stereo_signal(n, 1), stereo_signal(n, 2)}, out;
    fx->process(in, out);
    fx->stop();
    ASSERT_EQ(out.size(), 2u);

    auto dsp = make_dsp({fs, true, true});
    for (int i = 0; i < 8; ++i) dsp->use_param(i).apply_nrm_val(nrm[i]);
    // The direct DSP is reset after the values are applied, so its ramps start settled; the host
    // path must reach the same state for samples to match bit for bit.
    dsp->reset();
    std::vector<float> out_l(n), out_r(n);
    run(*dsp, out_l, out_r, in[0], in[1], 300);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(out[0][i], out_l[i]) << fs << " at " << i;
      ASSERT_EQ(out[1][i], out_r[i]) << fs << " at " << i;
    }
  }
}

TEST_F(HostRoad, ExtremesAtEveryRateStayFinite) {
  for (float fs : {4000.f, 11025.f, 44100.f, 192000.f, 384000.f}) {
    auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    ASSERT_TRUE(fx);
    fx->start(fs, 512);
    const int n = 2048;
    std::vector<std::vector<float>> in = {stereo_signal(n, 3), stereo_signal(n, 4)}, out;
    // Steps of 5 give 52 combinations, each bit i putting parameter i at 0 or 1; for example,
    // combo 5 sets cutoff and band count to their maxima. The instance is not stopped between
    // combinations, so state carries over from one to the next.
    for (int combo = 0; combo < 256; combo += 5) {
      for (int i = 0; i < 8; ++i) fx->effect()->setParameter(fx->effect(), i, (combo >> i) & 1 ? 1.f : 0.f);
      fx->process(in, out);
      for (const auto& chn : out) {
        for (float v : chn) ASSERT_TRUE(std::isfinite(v)) << fs << " combo " << combo;
      }
    }
    fx->stop();
  }
}

}  // namespace
