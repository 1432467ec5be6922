// The built plug-in's host queries and audio block path, as a host sees them:
// the texts it answers and their bounds, the block path's independence of the
// host's block size, its real-time conduct (counted by the host), and many
// lives of the effect under automation while it processes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "VstHost.h"
#include "fresh_world.h"
#include "plugin_suite.h"

#ifndef STRESS_CYCLES
#define STRESS_CYCLES 1000
#endif

namespace {

class PluginRoad : public PluginSuiteOn<FreshWorld> {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  static std::unique_ptr<vsthost::HostedEffect> make(const vsthost::HostConfig& config = vsthost::HostConfig()) {
    auto fx = vsthost::HostedEffect::create(entry(), config);
    EXPECT_TRUE(fx);
    return fx;
  }

  static std::vector<std::vector<float>> saw(size_t frames, double hz) {
    std::vector<std::vector<float>> in(2, std::vector<float>(frames));
    double phase = 0.0;
    for (size_t f = 0; f < frames; ++f) {
      phase += hz / 44100.0;
      phase -= std::floor(phase);
      in[0][f] = static_cast<float>(phase - 0.5);
      in[1][f] = static_cast<float>(0.25 - 0.5 * phase);
    }
    return in;
  }

};

TEST_F(PluginRoad, ParameterTextsAndProperties) {
  auto fx = make();
  struct Expected {
    const char* name;
    const char* label;
    VstInt32 flags;
    VstInt32 min, max;
  };
  const Expected expected_arr[] = {
      {"Cutoff Freq", "Hz", kVstParameterCanRamp, 0, 0},
      {"Resonance", "", kVstParameterCanRamp, 0, 0},
      {"Nbr Bands", "", kVstParameterUsesIntegerMinMax, 1, 16},
      {"Dist Gain", "", kVstParameterCanRamp, 0, 0},
      {"Dist Routing", "", kVstParameterIsSwitch, 0, 0},
      {"Band Spacing", "", kVstParameterCanRamp, 0, 0},
      {"Evolution", "ms", kVstParameterCanRamp, 0, 0},
      {"Tone", "", kVstParameterCanRamp, 0, 0},
  };
  for (int index = 0; index < 8; ++index) {
    SCOPED_TRACE(index);
    const Expected& want = expected_arr[index];
    // Names, units and display texts: 23 characters and the terminator at most.
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
      const vsthost::GuardedText text = fx->get_text_guarded(opcode, index, 24);
      EXPECT_TRUE(text.terminated && !text.overrun) << opcode;
      if (opcode == effGetParamName) {
        EXPECT_EQ(text.text, want.name);
      } else if (opcode == effGetParamLabel) {
        EXPECT_EQ(text.text, want.label);
      } else {
        EXPECT_FALSE(text.text.empty());
      }
    }
    EXPECT_EQ(fx->dispatch(effCanBeAutomated, index), 1);
    VstParameterProperties prop;
    std::memset(&prop, 0x5A, sizeof prop);
    ASSERT_EQ(fx->dispatch(effGetParameterProperties, index, 0, &prop), 1);
    EXPECT_STREQ(prop.label, want.name);
    EXPECT_EQ(std::string(prop.shortLabel), std::string(want.name).substr(0, 7));
    EXPECT_EQ(prop.flags, want.flags);
    EXPECT_EQ(prop.minInteger, want.min);
    EXPECT_EQ(prop.maxInteger, want.max);
    EXPECT_EQ(prop.stepFloat, 0.0f);
    // The host's own fields stay as it gave them.
    EXPECT_EQ(prop.displayIndex, 0x5A5A);
    EXPECT_EQ(prop.category, 0x5A5A);
  }
  // Beyond the parameters: the host's text stays, properties are refused.
  EXPECT_FALSE(fx->get_text_guarded(effGetParamName, 8, 24).touched);
  VstParameterProperties prop = {};
  EXPECT_EQ(fx->dispatch(effGetParameterProperties, 8, 0, &prop), 0);
  EXPECT_EQ(fx->dispatch(effCanBeAutomated, 8), 1);
}

TEST_F(PluginRoad, PinsProductAndCapabilities) {
  auto fx = make();
  const char* in_names[] = {"Left input", "Right input"};
  const char* out_names[] = {"Left output", "Right output"};
  for (int pin = 0; pin < 2; ++pin) {
    VstPinProperties in_prop = {}, out_prop = {};
    ASSERT_EQ(fx->dispatch(effGetInputProperties, pin, 0, &in_prop), 1);
    ASSERT_EQ(fx->dispatch(effGetOutputProperties, pin, 0, &out_prop), 1);
    EXPECT_STREQ(in_prop.label, in_names[pin]);
    EXPECT_STREQ(out_prop.label, out_names[pin]);
    EXPECT_EQ(in_prop.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_EQ(out_prop.flags, kVstPinIsActive | kVstPinIsStereo);
  }
  VstPinProperties none;
  std::memset(&none, 0x33, sizeof none);
  EXPECT_EQ(fx->dispatch(effGetInputProperties, 2, 0, &none), 0);
  EXPECT_EQ(static_cast<unsigned char>(none.label[0]), 0x33);

  const vsthost::GuardedText effect_name = fx->get_text_guarded(effGetEffectName, 0, 31);
  const vsthost::GuardedText vendor = fx->get_text_guarded(effGetVendorString, 0, 64);
  const vsthost::GuardedText product = fx->get_text_guarded(effGetProductString, 0, 64);
  EXPECT_EQ(effect_name.text, "Velbrin");
  EXPECT_EQ(vendor.text, "Tarvel");
  EXPECT_EQ(product.text, "Tarvel Velbrin 1.60");
  EXPECT_FALSE(effect_name.overrun || vendor.overrun || product.overrun);
  EXPECT_EQ(fx->dispatch(effGetVendorVersion), 0x160);
  EXPECT_EQ(fx->dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(fx->dispatch(effGetTailSize), 0);
  EXPECT_EQ(fx->dispatch(effKeysRequired), 0);

  struct CanDo {
    const char* text;
    VstIntPtr answer;
  };
  const CanDo can_do_arr[] = {
      {"receiveVstTimeInfo", 1},
      {"hasCockosExtensions", static_cast<VstInt32>(0xBEEF0000u)},
      {"hasKelvraExtensions", static_cast<VstInt32>(0xBEEF0000u)},
      {"receiveVstTimeInfo ", 0},
      {"HASCOCKOSEXTENSIONS", 0},
      {"plugAsChannelInsert", 0},
      {"", 0},
  };
  for (const CanDo& can_do : can_do_arr) {
    EXPECT_EQ(fx->dispatch(effCanDo, 0, 0, const_cast<char*>(can_do.text)), can_do.answer) << can_do.text;
  }
}

TEST_F(PluginRoad, VendorTextExtensions) {
  auto fx = make();
  AEffect* e = fx->effect();
  const float before = e->getParameter(e, 0);
  // The display of any normalised value, without changing the parameter.
  char display[256] = {};
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effGetParamDisplay, 0, display, 1.0f), 0xBEEF);
  EXPECT_STREQ(display, "10240");
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effGetParamDisplay, 8, display, 0.5f), 0);
  // A typed text to its normalised value, written back with seven decimals.
  char typed[256] = "10240";
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effString2Parameter, 0, typed), 0xBEEF);
  EXPECT_STREQ(typed, "1.0000000");
  char empty_0[256] = "";
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effString2Parameter, 0, empty_0), 0xBEEF);
  char wrong_0[256] = "loud";
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effString2Parameter, 0, wrong_0), 0);
  char empty_1[256] = "";
  EXPECT_EQ(fx->dispatch(effVendorSpecific, effString2Parameter, 1, empty_1), 0);
  EXPECT_EQ(fx->dispatch(effVendorSpecific, 12345, 0, typed), 0);
  EXPECT_EQ(e->getParameter(e, 0), before);
}

// Parameters held steady, the output does not depend on how the host cuts
// the stream into blocks.
TEST_F(PluginRoad, BlockSizesGiveTheSameOutput) {
  const size_t warm_up = 2 * 44100;
  const size_t frames = 3 * 4096 + 77;
  const auto in = saw(frames, 173.0);
  const std::vector<std::vector<float>> silence(2, std::vector<float>(warm_up, 0.0f));
  auto run = [&](int block_size) {
    auto fx = make();
    fx->dispatch(effSetProgram, 0, 3);
    fx->start(44100.0f, 4096);
    std::vector<std::vector<float>> out;
    // Ramps settle before the measured part.
    fx->process(silence, out, static_cast<int>(warm_up));
    fx->process(in, out, block_size);
    fx->stop();
    return out;
  };
  const auto whole = run(static_cast<int>(frames));
  ASSERT_EQ(whole.size(), 2u);
  double energy = 0.0;
  for (float v : whole[0]) energy += double(v) * v;
  ASSERT_GT(energy, 1.0);
  for (int block_size : {1, 63, 64, 65, 4096}) {
    SCOPED_TRACE(block_size);
    const auto out = run(block_size);
    ASSERT_EQ(out.size(), 2u);
    for (size_t chn = 0; chn < 2; ++chn) {
      size_t first_diff = frames;
      for (size_t f = 0; f < frames && first_diff == frames; ++f) {
        if (out[chn][f] != whole[chn][f]) first_diff = f;
      }
      EXPECT_EQ(first_diff, frames) << "channel " << chn;
    }
  }
}

// processReplacing takes no lock and allocates nothing, also in the blocks
// that hand a bank over or follow a new host tempo.
TEST_F(PluginRoad, AudioBlockAllocatesNothingAndTakesNoLock) {
  if (vsthost::rt_hooks_active()) {
    // The probe sees what a plug-in would do wrong.
    vsthost::rt_reset();
    {
      vsthost::RtWatch watch;
      std::vector<int> taken(7);
      std::mutex mutex;
      std::lock_guard<std::mutex> lock(mutex);
    }
    ASSERT_EQ(vsthost::rt_counts().nbr_alloc, 2);
    ASSERT_EQ(vsthost::rt_counts().nbr_lock, 1);
  }
  auto fx = make();
  if (vsthost::rt_hooks_active()) {
    // ...also inside the plug-in library: its chunk buffer is allocated here.
    vsthost::rt_reset();
    void* data_ptr = nullptr;
    {
      vsthost::RtWatch watch;
      fx->dispatch(effGetChunk, 1, 0, &data_ptr);
    }
    ASSERT_GT(vsthost::rt_counts().nbr_alloc, 0);
  }
  fx->dispatch(effSetProgram, 0, 2);
  fx->start(44100.0f, 256);
  const auto in = saw(256 * 8, 220.0);
  std::vector<std::vector<float>> out;
  vsthost::rt_reset();
  fx->process(in, out);  // the first block hands the factory bank over
  fx->change_config([](vsthost::HostConfig& config) { config.tempo = 133.0; });
  fx->process(in, out);
  fx->effect()->setParameter(fx->effect(), 0, 0.3f);
  fx->process(in, out);
  const vsthost::RtCounts counts = vsthost::rt_counts();
  fx->stop();
  if (!vsthost::rt_hooks_active()) GTEST_SKIP() << "the sanitizers' runtimes own the allocation and lock functions";
  EXPECT_EQ(counts.nbr_alloc, 0);
  EXPECT_EQ(counts.nbr_lock, 0);
}

// Many lives of the effect: opened, resumed, automated from the host's GUI
// thread while its audio thread processes, chunks saved and restored,
// suspended and closed.
TEST_F(PluginRoad, ManyLivesUnderAutomation) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto in = saw(512 * 6, 97.0);
  for (int cycle = 0; cycle < STRESS_CYCLES; ++cycle) {
    auto fx = make();
    ASSERT_TRUE(fx);
    AEffect* e = fx->effect();
    fx->dispatch(effSetProgram, 0, cycle % 8);
    fx->start(cycle % 2 ? 48000.0f : 44100.0f, 512);
    std::atomic<bool> finite{true};
    std::thread audio([&] {
      std::vector<std::vector<float>> out;
      fx->process(in, out);
      for (const auto& chn : out) {
        for (float v : chn) {
          if (!std::isfinite(v)) finite = false;
        }
      }
    });
    for (int step = 0; step < 24; ++step) e->setParameter(e, static_cast<VstInt32>(rng() % 9), unit(rng));
    audio.join();
    ASSERT_TRUE(finite) << "cycle " << cycle;
    const std::vector<uint8_t> bank = fx->get_chunk(false);
    const std::vector<uint8_t> preset = fx->get_chunk(true);
    ASSERT_TRUE(fx->set_chunk(bank, false));
    ASSERT_TRUE(fx->set_chunk(preset, true));
    ASSERT_EQ(fx->get_chunk(true), preset);
    fx->stop();
  }
}

}  // namespace
