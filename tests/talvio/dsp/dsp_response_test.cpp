// The signal path against an independent model: the measured gain and phase
// of sines through the DSP, for each of the six roads (routing x channel
// layout) and for process and process_twin, agree with the closed form of
// the designed sections, the band layout and the tap delays.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dsp_fixture.h"
#include "filter_model.h"
#include "test_signal.h"

namespace {

using namespace dsp_fixture;
using cplx = std::complex<double>;

struct Settings {
  double cutoff = 1000, reso = 1, nbr_bands = 1, drive = 1, routing = 1, spacing = 2, evolution = 0, tone = 0.5;
};

void apply(TalvioDsp& dsp, const Settings& s) {
  set_nat(dsp, CUTOFF, s.cutoff);
  set_nat(dsp, RESO, s.reso);
  set_nat(dsp, NBR_BANDS, s.nbr_bands);
  set_nat(dsp, DRIVE, s.drive);
  set_nat(dsp, ROUTING, s.routing);
  set_nat(dsp, SPACING, s.spacing);
  set_nat(dsp, EVOLUTION, s.evolution);
  set_nat(dsp, TONE, s.tone);
}

filter_model::Params model_params(TalvioDsp& dsp, double fs) {
  return {fs,
          nat(dsp, CUTOFF),
          nat(dsp, RESO),
          nat(dsp, NBR_BANDS),
          nat(dsp, DRIVE),
          nat(dsp, ROUTING),
          nat(dsp, SPACING),
          nat(dsp, EVOLUTION),
          nat(dsp, TONE)};
}

constexpr double amp = 1e-6;            // where the distortion curve is a gain of 1
constexpr double prefill = 0.25 * amp;  // small, so that float keeps the added signal

// Complex response of output channel out_chn to inputs amp_l * e^(jwn) and
// amp_r * e^(jwn), measured with one DSP per quadrature input. The settings
// are applied and the DSP reset (ramps settled), or, with settle_by_running,
// reached through the ramps as automation would.
struct Measure {
  Setup setup;
  Settings settings;
  bool twin = false;
  bool settle_by_running = false;
  int block = 100;

  cplx operator()(double f, double amp_l, double amp_r, int out_chn) const {
    const int warm = int(0.4 * setup.fs) + 8192;
    const int len = 4096;
    const int total = warm + len;
    std::vector<float> out[2][2];
    for (int q = 0; q < 2; ++q) {
      auto dsp = make_dsp(setup);
      apply(*dsp, settings);
      if (!settle_by_running) dsp->reset();
      const std::vector<float> sig = test_signal::sine(total, f, setup.fs, 1, q == 1);
      std::vector<float> in_l(total), in_r(total);
      for (int i = 0; i < total; ++i) {
        in_l[i] = float(amp * amp_l * sig[i]);
        in_r[i] = float(amp * amp_r * sig[i]);
      }
      out[q][0].assign(total, twin ? float(prefill) : 0.f);
      out[q][1].assign(total, twin ? float(prefill) : 0.f);
      run(*dsp, out[q][0], out[q][1], in_l, in_r, block, twin);
    }
    const double base = twin ? prefill : 0;
    const double w = 2 * std::numbers::pi * f / setup.fs;
    cplx sum = 0;
    for (int i = warm; i < total; ++i) {
      sum += cplx(out[0][out_chn][i] - base, out[1][out_chn][i] - base) * std::polar(1.0, -w * i);
    }
    return sum / double(len) / amp;
  }

  filter_model::Path path() const {
    auto dsp = make_dsp(setup);
    apply(*dsp, settings);
    return filter_model::make_path(model_params(*dsp, setup.fs));
  }
};

// Checks the response at a few frequencies on the given road. A twin adds the
// path's output to what the outputs held.
void check_road(const Measure& m, const std::string& what) {
  const filter_model::Path path = m.path();
  const double fs = m.setup.fs;
  double scale = 0;
  const double freqs[] = {0.013 * fs, 0.037 * fs, 0.071 * fs, 0.11 * fs, 0.23 * fs, 0.41 * fs};
  for (double f : freqs) scale = std::max(scale, std::abs(filter_model::response(path, f, fs)));
  for (double f : freqs) {
    const cplx want = filter_model::response(path, f, fs);
    // Float noise grows with the largest gain of the path.
    const double tol = 2e-3 * std::abs(want) + 2e-5 * scale;
    const bool in_stereo = m.setup.stereo_in;
    const bool out_stereo = m.setup.stereo_out;
    if (!in_stereo) {
      // The left input alone counts.
      const cplx got = m(f, 1, 0.5, 0);
      EXPECT_NEAR(std::abs(got - want), 0, tol) << what << " at " << f << " Hz: " << got << " vs " << want;
      if (out_stereo) {
        EXPECT_NEAR(std::abs(m(f, 1, 0.5, 1) - want), 0, tol) << what << " right copy at " << f;
      }
    } else if (!out_stereo) {
      // The mean of both inputs.
      const cplx got = m(f, 1, 0.5, 0);
      EXPECT_NEAR(std::abs(got - 0.75 * want), 0, tol) << what << " at " << f << " Hz: " << got << " vs " << want;
    } else {
      // Each channel its own, without crosstalk.
      const cplx got_l = m(f, 1, 0, 0);
      const cplx got_r = m(f, 0, 1, 1);
      EXPECT_NEAR(std::abs(got_l - want), 0, tol) << what << " left at " << f << ": " << got_l << " vs " << want;
      EXPECT_NEAR(std::abs(got_r - want), 0, tol) << what << " right at " << f << ": " << got_r << " vs " << want;
      EXPECT_NEAR(std::abs(m(f, 1, 0, 1)), 0, 1e-4 * scale) << what << " crosstalk at " << f;
    }
  }
}

const Settings settings_cases[] = {
    // cutoff, reso, bands, drive, routing, spacing, evolution, tone
    {},
    {500, 4, 5, 1, 1, 2, 0, 0.5},
    {2000, 10, 16, 2, 1, 1.5, 2, 0.8},
    {300, 1.5, 16, 1.5, 1, 1, -3, 0.3},
    {1500, 30, 3, 3, 1, 3.3, 7, 1},
    {800, 2, 8, 1, 1, 2.5, 0, 0},
};

TEST(DspResponse, RoadsFollowTheModel) {
  for (double routing : {1.0, 0.0}) {
    for (const Settings& base : settings_cases) {
      Settings s = base;
      s.routing = routing;
      for (int road = 0; road < 3; ++road) {
        Measure m;
        m.setup = {routing == 1 ? 48000.f : 44100.f, road >= 1, road != 1};
        m.settings = s;
        check_road(m, std::string(routing == 1 ? "post" : "pre") + " road " + std::to_string(road) + " cutoff " +
                          std::to_string(s.cutoff));
      }
    }
  }
}

TEST(DspResponse, TwinAddsThePathToTheOutputs) {
  for (double routing : {0.0, 1.0}) {
    for (int road = 0; road < 4; ++road) {
      Measure m;
      // Road 3: mono input with stereo output, where the right output gets the
      // same addition as the left.
      m.setup = {44100, road == 1 || road == 2, road != 1};
      if (road == 0) m.setup.stereo_out = false;
      m.settings = settings_cases[2];
      m.settings.routing = routing;
      m.twin = true;
      check_road(m, "twin routing " + std::to_string(routing) + " road " + std::to_string(road));
    }
  }
}

TEST(DspResponse, LowRatesAndSmallBlocks) {
  // At 4000 Hz the cutoff lies far above Nyquist: the main filter is limited
  // below it and no band fits.
  Measure low;
  low.setup = {4000, false, false};
  low.settings = {10240, 5, 16, 1, 1, 5, 0, 0.5};
  low.block = 17;
  EXPECT_TRUE(low.path().bands.empty());
  check_road(low, "4 kHz");

  Measure high;
  high.setup = {192000, true, true};
  high.settings = {3000, 8, 16, 1, 1, 2.2, 1.5, 0.6};
  high.block = 1000;
  check_road(high, "192 kHz");
}

TEST(DspResponse, AutomationReachesTheSameFilter) {
  // Without a reset, the ramps glide to the new values; afterwards the filter
  // (bands included) is the one designed for them.
  Measure m;
  m.setup = {48000, false, false};
  m.settings = {1700, 6, 6, 2, 1, 1.7, 1, 0.7};
  m.settle_by_running = true;
  check_road(m, "after automation");
}

}  // namespace
