// The DSP object as the framework sees it, the band layout and the band
// bank's behaviour over time, the block structure, and the output staying
// finite over every accepted rate and any parameter setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/DistShaper.h"
#include "dsp_fixture.h"
#include "mppi/PluginInfo.h"
#include "test_signal.h"

namespace {

using namespace dsp_fixture;

// Counts the notifications a parameter sends.
struct CountingTarget : mppi::NotifiedInterface {
  int count = 0;
  void notify(mppi::NotifierInterface&) override { ++count; }
};

TEST(TalvioDsp, InterfaceAnswers) {
  TalvioDsp fresh;
  EXPECT_EQ(fresh.get_nbr_param(), 8);  // before init as well
  auto dsp = make_dsp({});
  EXPECT_EQ(dsp->get_nbr_param(), 8);
  EXPECT_EQ(dsp->get_info_num("can_mono"), 1.0);
  EXPECT_EQ(dsp->get_info_num("Can_mono"), 0.0);
  EXPECT_EQ(dsp->get_info_num("plugin_version"), 1.6);
  EXPECT_EQ(dsp->get_info_num("Plugin_version"), 0.0);
  EXPECT_EQ(dsp->get_info_num("can_scaled_val"), 0.0);
  EXPECT_EQ(dsp->get_info_num("hide_parameters"), 0.0);
  EXPECT_EQ(dsp->get_info_str("plugin_name"), mppi::PluginInfo::use_instance().get_product_name());
  EXPECT_EQ(dsp->get_info_str("manufacturer"), "Tarvel");
  EXPECT_EQ(dsp->get_info_str("plugin_category"), "effect");
  EXPECT_EQ(dsp->get_info_str("plugin_name_display"), "");
  EXPECT_EQ(dsp->get_setting_path(), "Tarvel/" + mppi::PluginInfo::use_instance().get_product_name());
  EXPECT_EQ(dsp->get_min_sample_freq(), 4000);
  EXPECT_EQ(dsp->get_max_sample_freq(), 384000);
  EXPECT_EQ(dsp->get_prog_name(), "Velbrin default");
  dsp->set_prog_name("Comb");
  EXPECT_EQ(dsp->get_prog_name(), "Comb");

  ASSERT_EQ(dsp->get_nbr_in_buses(), 1);
  ASSERT_EQ(dsp->get_nbr_out_buses(), 1);
  const mppi::BusInfo& in = dsp->use_in_bus(5);
  EXPECT_EQ(&in, &dsp->use_in_bus(0));
  EXPECT_EQ(in.use_name(), "Input");
  ASSERT_EQ(in.get_nbr_chn(), 2);
  EXPECT_EQ(in.use_chn_name(0), "Left input");
  EXPECT_EQ(in.use_chn_name(1), "Right input");
  const mppi::BusInfo& out = dsp->use_out_bus(0);
  EXPECT_EQ(out.use_name(), "Output");
  EXPECT_EQ(out.use_chn_name(0), "Left output");
  EXPECT_EQ(out.use_chn_name(1), "Right output");
  EXPECT_EQ(dsp->create_bkg_task(), nullptr);
  EXPECT_EQ(dsp->use_bank_serializer(), nullptr);
}

TEST(TalvioDsp, DefaultStateAndParameterOrder) {
  FakeHost* host = nullptr;
  auto dsp = make_dsp({}, &host);
  EXPECT_EQ(host->_nbr_init, 1);
  const char* names[8] = {"Cutoff Freq",  "Resonance",    "Nbr Bands", "Dist Gain",
                          "Dist Routing", "Band Spacing", "Evolution", "Tone"};
  const double defaults[8] = {1000, 1, 1, 1, 1, 2, 0, 0.5};
  for (int i = 0; i < 8; ++i) {
    char buf[24];
    dsp->use_param(i).get_name(buf, sizeof(buf));
    EXPECT_STREQ(buf, names[i]);
    EXPECT_NEAR(nat(*dsp, i), defaults[i], 1e-9) << i;
    EXPECT_EQ(dsp->use_param(i).get_level(), 2);
    EXPECT_EQ(dsp->use_param(i).get_nrm_val(), dsp->use_param(i).conv_nat_to_nrm(defaults[i]));
  }
  char text[24];
  dsp->use_param(ROUTING).conv_nat_to_str(nat(*dsp, ROUTING), text, sizeof(text));
  EXPECT_STREQ(text, "Post");
}

TEST(TalvioDsp, ProgramsInAndOut) {
  auto dsp = make_dsp({});
  mppi::ProgramSlot prog;
  prog.set_nbr_param(12);
  dsp->store_prog(prog);
  ASSERT_EQ(prog.get_nbr_param(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(prog[i], dsp->use_param(i).get_nrm_val());

  // Equal values notify nothing; a changed one notifies once.
  CountingTarget counter;
  for (int i = 0; i < 8; ++i) dsp->use_param(i).set_notified(&counter);
  dsp->load_prog(prog);
  EXPECT_EQ(counter.count, 0);
  prog[RESO] = 0.5f;
  prog[TONE] = 0.9f;
  dsp->load_prog(prog);
  EXPECT_EQ(counter.count, 2);
  EXPECT_NEAR(nat(*dsp, RESO), 10, 1e-9);
  EXPECT_NEAR(nat(*dsp, TONE), 0.9, 1e-7);

  dsp->deinit();
  EXPECT_EQ(dsp->get_nbr_params_added(), 0);
}

std::unique_ptr<TalvioDsp> make_layout(float fs, double cutoff, double spacing, double nbr_bands) {
  auto dsp = make_dsp({fs});
  set_nat(*dsp, CUTOFF, cutoff);
  set_nat(*dsp, SPACING, spacing);
  set_nat(*dsp, NBR_BANDS, nbr_bands);
  dsp->reset();
  return dsp;
}

TEST(BandBank, BandsSitOnTheHarmonicsBelowTheLimit) {
  // 1000 Hz, spacing 2, 48 kHz: floor(22800 / 2000) = 11 bands of 16 fit.
  auto dsp = make_layout(48000, 1000, 2, 16);
  const FilterTapStage& stage = dsp->use_tap_stage();
  ASSERT_EQ(stage.get_nbr_proc_bands(), 11);
  EXPECT_EQ(stage.get_nbr_full_bands(), 11);
  EXPECT_EQ(stage.get_nbr_tgt_bands(), 11);
  const float base = float(nat(*dsp, CUTOFF)) * float(nat(*dsp, SPACING));
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(stage.use_band_filter(0, k).get_freq(), float(k + 1) * base) << k;
    EXPECT_NEAR(stage.use_band_filter(0, k).get_freq(), 2000.0 * (k + 1), 0.01 * (k + 1));
    EXPECT_EQ(stage.use_band_filter(0, k).get_q(), float(k + 1));
    EXPECT_EQ(stage.use_band_filter(0, k).get_reso(), 1.f);
    EXPECT_EQ(stage.use_band_filter(0, k).get_shape(), FilterShape::band_pass);
  }

  // 10240 Hz, spacing 5, 44.1 kHz: floor(20947.5 / 51200) = 0.
  EXPECT_EQ(make_layout(44100, 10240, 5, 16)->use_tap_stage().get_nbr_proc_bands(), 0);
  // One band is the main filter alone.
  EXPECT_EQ(make_layout(44100, 500, 1, 1)->use_tap_stage().get_nbr_proc_bands(), 0);

  // At every rate and setting, the highest band stays below 0.475 fs.
  for (float fs : {4000.f, 8000.f, 22050.f, 44100.f, 96000.f, 384000.f}) {
    for (double cutoff : {40.0, 200.0, 1000.0, 10240.0}) {
      for (double spacing : {1.0, 2.7, 5.0}) {
        auto d = make_layout(fs, cutoff, spacing, 16);
        const FilterTapStage& s = d->use_tap_stage();
        const int wanted = std::min(15, int(std::floor(0.475 * fs / (float(cutoff) * float(spacing)))));
        EXPECT_EQ(s.get_nbr_proc_bands(), wanted) << fs << " " << cutoff << " " << spacing;
        for (int k = 0; k < s.get_nbr_proc_bands(); ++k) EXPECT_LE(s.use_band_filter(0, k).get_freq(), 0.475f * fs);
      }
    }
  }
}

TEST(BandBank, EvolutionDelaysTheTaps) {
  auto dsp = make_dsp({44100});
  set_nat(*dsp, EVOLUTION, 10);
  const double e = nat(*dsp, EVOLUTION);
  ASSERT_NEAR(e, 10, 1e-5);
  dsp->reset();
  const FilterTapStage& stage = dsp->use_tap_stage();
  for (int k = 0; k < 15; ++k) {
    EXPECT_EQ(stage.get_tap_delay(k), int(std::floor(k * float(e) * 0.001 * 44100 + 0.5))) << k;
    EXPECT_NEAR(stage.get_tap_delay(k), 441 * k, 1) << k;
  }
  set_nat(*dsp, EVOLUTION, -10);
  dsp->reset();
  EXPECT_NEAR(stage.get_tap_delay(0), 6615, 1);
  EXPECT_NEAR(stage.get_tap_delay(14), 441, 1);

  // An impulse reaches the output through band k no sooner than its tap.
  set_nat(*dsp, EVOLUTION, 5);
  set_nat(*dsp, NBR_BANDS, 4);
  set_nat(*dsp, TONE, 1);
  set_nat(*dsp, CUTOFF, 1000);
  dsp->reset();
  const int n = 2048;
  std::vector<float> in(n, 0.f), zero(n, 0.f), out_l(n), out_r(n);
  in[0] = 1e-3f;
  run(*dsp, out_l, out_r, in, zero, 64);
  // With Tone 1 the main branch is gone (cos (pi/2) / sqrt 2), so the first
  // sound of band k lies at its tap delay: 0, 221 (220.5 rounds up), 441, 662.
  auto first_loud = [&](int from) {
    for (int i = from; i < n; ++i) {
      if (std::abs(out_l[i]) > 1e-7f) return i;
    }
    return n;
  };
  EXPECT_EQ(first_loud(0), 0);
  EXPECT_EQ(stage.get_tap_delay(1), 221);
  EXPECT_EQ(stage.get_tap_delay(3), 662);
}

TEST(BandBank, DelayLineSizes) {
  EXPECT_EQ(make_dsp({44100})->use_tap_stage().get_delay_len(), 65536);
  auto dsp = make_dsp({44100});
  dsp->set_sample_freq(22050);
  dsp->reset();
  EXPECT_EQ(dsp->use_tap_stage().get_delay_len(), 65536);               // it only grows
  EXPECT_EQ(make_dsp({4000})->use_tap_stage().get_delay_len(), 65536);  // init sizes it at 44.1 kHz
  EXPECT_EQ(make_dsp({384000})->use_tap_stage().get_delay_len(), 524288);
}

TEST(BandBank, ToneSetsBankAndMainGains) {
  auto dsp = make_dsp({44100});
  set_nat(*dsp, NBR_BANDS, 4);
  set_nat(*dsp, TONE, 0);
  dsp->reset();
  EXPECT_EQ(dsp->use_tap_stage().get_bank_gain(), 0.f);
  EXPECT_NEAR(dsp->get_main_gain(), std::sqrt(0.5), 1e-12);
  set_nat(*dsp, TONE, 1);
  dsp->reset();
  EXPECT_NEAR(dsp->use_tap_stage().get_bank_gain(), std::sqrt(0.5), 1e-7);
  EXPECT_NEAR(dsp->get_main_gain(), 4.3e-17, 1e-18);

  // Tone 0 with the bank gain settled: the bank gives exact zeros, so with
  // "Pre" and a silent main branch (nothing passes 40 Hz) the output is
  // exactly what the main branch makes of silence.
  set_nat(*dsp, TONE, 0);
  dsp->reset();
  std::vector<float> in = test_signal::noise(512, 4), zero(512, 0.f), out_l(512), out_r(512);
  run(*dsp, out_l, out_r, in, zero, 64);
  auto ref = make_dsp({44100});
  set_nat(*ref, TONE, 0);
  ref->reset();
  std::vector<float> ref_l(512), ref_r(512);
  run(*ref, ref_l, ref_r, in, zero, 64);
  EXPECT_EQ(out_l, ref_l);  // four silent bands or none: the same output
}

TEST(BandBank, BandsFadeInAndOut) {
  auto dsp = make_dsp({44100});
  set_nat(*dsp, CUTOFF, 500);
  dsp->reset();
  const FilterTapStage& stage = dsp->use_tap_stage();
  ASSERT_EQ(stage.get_nbr_proc_bands(), 0);

  std::vector<float> in = test_signal::noise(64, 8), zero(64, 0.f), out_l(64), out_r(64);
  set_nat(*dsp, NBR_BANDS, 4);
  int blocks = 0;
  // Bands 0 to 2 fade in over 640 samples: their gains pass 0.999 after 640
  // samples of fading and are fixed at 1 at the following update.
  while (stage.get_nbr_full_bands() < 3 && blocks < 100) {
    run(*dsp, out_l, out_r, in, zero, 64);
    ++blocks;
    if (stage.get_nbr_full_bands() < 3) {
      EXPECT_EQ(stage.get_nbr_tgt_bands(), 3);
      EXPECT_EQ(stage.get_nbr_proc_bands(), 3);
      EXPECT_LE(stage.get_band_gain(0), 1.f);
    }
  }
  EXPECT_EQ(blocks, 11);  // the first update starts the fade; ten blocks later the gains are fixed
  for (int k = 0; k < 3; ++k) EXPECT_EQ(stage.get_band_gain(k), 1.f);

  // Down to two: band 2 fades out and leaves the processed bands.
  set_nat(*dsp, NBR_BANDS, 2);
  for (int i = 0; i < 12; ++i) run(*dsp, out_l, out_r, in, zero, 64);
  EXPECT_EQ(stage.get_nbr_proc_bands(), 1);
  EXPECT_EQ(stage.get_nbr_full_bands(), 1);
  EXPECT_EQ(stage.get_band_gain(1), 0.f);
}

TEST(BandBank, GlidesEndOnTheHarmonics) {
  // After the cutoff alone glides to a new value, the bands sit on the
  // harmonics of the value it reached (also when the glide ends within a
  // control block, as 4410 samples do).
  auto dsp = make_dsp({44100});
  set_nat(*dsp, NBR_BANDS, 5);
  dsp->reset();
  const double cutoff = set_nat(*dsp, CUTOFF, 1700);
  std::vector<float> in(64, 0.f), out_l(64), out_r(64);
  for (int i = 0; i < 200; ++i) run(*dsp, out_l, out_r, in, in, 64);
  const FilterTapStage& stage = dsp->use_tap_stage();
  const float base = float(cutoff) * float(nat(*dsp, SPACING));
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(stage.use_band_filter(0, k).get_freq(), float(k + 1) * base) << k << " " << cutoff;
}

// Noise, a sine and a step, loud.
std::vector<float> loud_input(int n, unsigned seed) {
  std::vector<float> x = test_signal::noise(n, seed, 0.7f);
  for (int i = 0; i < n; ++i) x[i] += 0.3f * float(std::sin(0.05 * i)) + (i % 1000 < 500 ? 0.2f : -0.2f);
  return x;
}

struct Roads {
  bool stereo_in, stereo_out;
};
const Roads roads[4] = {{false, false}, {false, true}, {true, false}, {true, true}};

TEST(TalvioDsp, HostBlocksOfAnySizeGiveTheSameOutput) {
  for (const Roads& road : roads) {
    for (double routing : {0.0, 1.0}) {
      std::vector<float> ref_l, ref_r;
      for (int block : {64, 1, 7, 100, 200, 1000}) {
        auto dsp = make_dsp({44100, road.stereo_in, road.stereo_out});
        set_nat(*dsp, NBR_BANDS, 9);
        set_nat(*dsp, EVOLUTION, 3);
        set_nat(*dsp, ROUTING, routing);
        set_nat(*dsp, DRIVE, 3);
        dsp->reset();
        const int n = 5000;
        const std::vector<float> in_l = loud_input(n, 1), in_r = loud_input(n, 2);
        std::vector<float> out_l(n, 9.f), out_r(n, 9.f);
        run(*dsp, out_l, out_r, in_l, in_r, block);
        float* none[2] = {nullptr, nullptr};
        const float* none_in[2] = {nullptr, nullptr};
        dsp->process(none, none_in, 0, false);  // refreshes the pins only
        if (block == 64) {
          ref_l = out_l;
          ref_r = out_r;
        } else {
          EXPECT_EQ(out_l, ref_l) << "block " << block;
          EXPECT_EQ(out_r, ref_r) << "block " << block;
        }
      }
    }
  }
}

TEST(TalvioDsp, ChannelLayoutsAndInPlaceProcessing) {
  for (const Roads& road : roads) {
    for (double routing : {0.0, 1.0}) {
      auto a = make_dsp({48000, road.stereo_in, road.stereo_out});
      auto b = make_dsp({48000, road.stereo_in, road.stereo_out});
      for (auto* dsp : {a.get(), b.get()}) {
        set_nat(*dsp, NBR_BANDS, 6);
        set_nat(*dsp, ROUTING, routing);
        set_nat(*dsp, EVOLUTION, -2);
        dsp->reset();
      }
      const int n = 3000;
      const std::vector<float> in_l = loud_input(n, 3), in_r = loud_input(n, 4);
      std::vector<float> out_l(n, 9.f), out_r(n, 9.f);
      run(*a, out_l, out_r, in_l, in_r, 256);
      // In place: each output channel is its input channel.
      std::vector<float> io_l = in_l, io_r = in_r;
      run(*b, io_l, io_r, io_l, io_r, 256);
      EXPECT_EQ(io_l, out_l) << road.stereo_in << road.stereo_out << routing;
      if (road.stereo_out) {
        EXPECT_EQ(io_r, out_r) << road.stereo_in << road.stereo_out << routing;
      }
      if (road.stereo_out && !road.stereo_in) {
        EXPECT_EQ(out_r, out_l);  // the right output copies the left
      }
      if (!road.stereo_out) {
        EXPECT_EQ(out_r, std::vector<float>(n, 9.f));  // not written
      }
    }
  }
  // The right channel's filters take the left's coefficients: equal inputs
  // give equal outputs, bit for bit.
  auto dsp = make_dsp({44100, true, true});
  set_nat(*dsp, NBR_BANDS, 16);
  set_nat(*dsp, CUTOFF, 300);
  dsp->reset();
  const std::vector<float> in = loud_input(6000, 15);
  std::vector<float> out_l(6000), out_r(6000);
  for (double spacing : {1.3, 2.9}) {
    set_nat(*dsp, SPACING, spacing);
    run(*dsp, out_l, out_r, in, in, 333);
    EXPECT_EQ(out_l, out_r);
  }
}

TEST(TalvioDsp, RoutingThreshold) {
  // Natural 0.5 is "Post", 0.4999 "Pre": the path switches at the next
  // sub-block.
  auto run_with = [](double routing_nat) {
    auto dsp = make_dsp({44100});
    set_nat(*dsp, NBR_BANDS, 4);
    set_nat(*dsp, DRIVE, 4);
    dsp->reset();
    dsp->use_param(ROUTING).set_nat_val(routing_nat);
    const std::vector<float> in = loud_input(640, 5);
    std::vector<float> out_l(640), out_r(640);
    run(*dsp, out_l, out_r, in, in, 64);
    return out_l;
  };
  EXPECT_EQ(run_with(0.5), run_with(1));
  EXPECT_EQ(run_with(0.4999), run_with(0));
  EXPECT_NE(run_with(0), run_with(1));
  EXPECT_EQ(run_with(std::nan("")), run_with(0));
}

TEST(TalvioDsp, MonoRoadsUseTheTableStereoRoadsTheExactCurve) {
  // A constant input settles through the low-pass (gain 1 at DC) with no
  // bank band: y = S (D g c) in "Post", g S (D c) in "Pre". At 0.43 the table
  // departs most from the curve.
  struct Case {
    bool stereo;
    double routing;
  };
  for (const Case c : {Case{false, 1}, Case{true, 1}, Case{false, 0}, Case{true, 0}}) {
    auto dsp = make_dsp({44100, c.stereo, c.stereo});
    const double drive = set_nat(*dsp, DRIVE, 2);
    set_nat(*dsp, ROUTING, c.routing);
    dsp->reset();
    const double g = 0.5;  // Tone 0.5: cos (pi/4) / sqrt (2)
    const float level = c.routing == 1 ? float(0.43 / (g * float(drive))) : float(0.43 / float(drive));
    const int n = 20000;
    std::vector<float> in(n, level), out_l(n), out_r(n);
    run(*dsp, out_l, out_r, in, in, 512);
    const float shaped_in = float(drive) * float((c.routing == 1 ? g : 1.0) * level);
    const double want = c.stereo ? DistShaper::shape_exact(shaped_in) : DistShaper::process_sample(shaped_in);
    const double other = c.stereo ? DistShaper::process_sample(shaped_in) : DistShaper::shape_exact(shaped_in);
    const double scale = c.routing == 1 ? 1 : g;
    EXPECT_NEAR(out_l[n - 1], scale * want, 2e-6) << c.stereo << " " << c.routing;
    EXPECT_GT(std::abs(out_l[n - 1] - scale * other), 0.004) << c.stereo << " " << c.routing;
  }
}

TEST(TalvioDsp, ResetStartsFromSilence) {
  auto used = make_dsp({44100});
  const std::vector<float> loud = loud_input(4096, 6);
  std::vector<float> out_l(4096), out_r(4096);
  set_nat(*used, RESO, 50);
  set_nat(*used, CUTOFF, 200);
  run(*used, out_l, out_r, loud, loud, 64);
  used->reset();
  auto fresh = make_dsp({44100});
  set_nat(*fresh, RESO, 50);
  set_nat(*fresh, CUTOFF, 200);
  fresh->reset();
  const std::vector<float> quiet(4096, 0.f);
  std::vector<float> a_l(4096), a_r(4096), b_l(4096), b_r(4096);
  run(*used, a_l, a_r, quiet, quiet, 64);
  run(*fresh, b_l, b_r, quiet, quiet, 64);
  EXPECT_EQ(a_l, b_l);
}

bool all_finite(const std::vector<float>& v, float bound) {
  for (float x : v) {
    if (!std::isfinite(x) || std::abs(x) > bound) return false;
  }
  return true;
}

const float rates[] = {4000,  8000,  11025, 16000,  22050,  32000,  44100,
                       48000, 88200, 96000, 176400, 192000, 352800, 384000};

TEST(TalvioDsp, ParameterExtremesStayFiniteAtEveryRate) {
  for (float fs : rates) {
    for (const Roads& road : {roads[0], roads[3]}) {
      auto dsp = make_dsp({fs, road.stereo_in, road.stereo_out});
      const int n = 1024;
      const std::vector<float> in_l = loud_input(n, 7), in_r = loud_input(n, 8);
      std::vector<float> out_l(n), out_r(n);
      for (int combo = 0; combo < 256; ++combo) {
        for (int i = 0; i < 8; ++i) dsp->use_param(i).apply_nrm_val((combo >> i) & 1 ? 1.f : 0.f);
        // Every other combination is reached by automation, without a reset.
        if (combo % 2 == 0) dsp->reset();
        run(*dsp, out_l, out_r, in_l, in_r, 128);
        ASSERT_TRUE(all_finite(out_l, 1e4f)) << fs << " combo " << combo;
        ASSERT_TRUE(all_finite(out_r, 1e4f)) << fs << " combo " << combo;
      }
    }
  }
}

TEST(TalvioDsp, RandomAutomationStaysFinite) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> nrm(0, 1);
  std::uniform_int_distribution<int> len(1, 300), param(0, 7);
  for (float fs : rates) {
    auto dsp = make_dsp({fs, true, true});
    const int n = int(fs / 4);
    const std::vector<float> in_l = loud_input(n, 9), in_r = loud_input(n, 10);
    std::vector<float> out_l(n), out_r(n);
    for (int pos = 0; pos < n;) {
      const int block = std::min(len(gen), n - pos);
      for (int k = 0; k < 3; ++k) dsp->use_param(param(gen)).apply_nrm_val(nrm(gen));
      const float* src[2] = {in_l.data() + pos, in_r.data() + pos};
      float* dst[2] = {out_l.data() + pos, out_r.data() + pos};
      dsp->process(dst, src, block, false);
      pos += block;
    }
    EXPECT_TRUE(all_finite(out_l, 1e4f)) << fs;
    EXPECT_TRUE(all_finite(out_r, 1e4f)) << fs;
  }
}

TEST(TalvioDsp, ValuesOutsideTheRangesStayFinite) {
  // Hosts and bank files may hand normalised values outside 0..1; nothing
  // on the way clamps them before the signal path.
  const float hostile[] = {-3.f, 2.f, 100.f, -1e9f, 1e9f, std::nanf(""), INFINITY, -INFINITY};
  std::mt19937 gen(12);
  std::uniform_int_distribution<int> pick(0, 7);
  for (float fs : {4000.f, 44100.f, 384000.f}) {
    auto dsp = make_dsp({fs, false, true});
    const std::vector<float> in = loud_input(2048, 13);
    std::vector<float> out_l(2048), out_r(2048);
    for (int round = 0; round < 64; ++round) {
      for (int i = 0; i < 8; ++i) dsp->use_param(i).apply_nrm_val(hostile[pick(gen)]);
      if (round % 4 == 0) dsp->reset();
      run(*dsp, out_l, out_r, in, in, 100);
      ASSERT_TRUE(all_finite(out_l, 1e4f)) << fs << " round " << round;
      ASSERT_TRUE(all_finite(out_r, 1e4f)) << fs << " round " << round;
    }
  }
}

TEST(TalvioDsp, RateChangesStayFinite) {
  auto dsp = make_dsp({44100, true, true});
  set_nat(*dsp, NBR_BANDS, 16);
  set_nat(*dsp, CUTOFF, 3000);
  set_nat(*dsp, RESO, 100);
  set_nat(*dsp, EVOLUTION, -50);
  const std::vector<float> in = loud_input(4096, 14);
  std::vector<float> out_l(4096), out_r(4096);
  for (float fs : {44100.f, 4000.f, 384000.f, 8000.f, 96000.f, 4000.f}) {
    dsp->set_sample_freq(fs);
    dsp->reset();
    run(*dsp, out_l, out_r, in, in, 512);
    EXPECT_TRUE(all_finite(out_l, 1e4f)) << fs;
    EXPECT_TRUE(all_finite(out_r, 1e4f)) << fs;
  }
}

}  // namespace
