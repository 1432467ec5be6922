// The built plug-in, loaded by path through its `main` as a host loads it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "VstHost.h"
#include "fresh_world.h"
#include "plugin_suite.h"

namespace {

// SetUpTestSuite loads the built plug-in once for the whole suite; each test then builds its own
// effects through entry().
class PluginHost : public PluginSuiteOn<FreshWorld> {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }
};

// With the host version set to 0, creation must fail, and the log must show that
// audioMasterVersion was the only callback the plug-in made.
TEST_F(PluginHost, HostWithoutVersionGetsNothing) {
  vsthost::HostConfig config;
  config.version = 0;
  vsthost::HostLog log;
  EXPECT_FALSE(vsthost::HostedEffect::create(entry(), config, &log));
  EXPECT_EQ(log.opcode_arr, std::vector<int>{audioMasterVersion});
}

TEST_F(PluginHost, EffectRecordAndProductFacts) {
  auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  AEffect* e = fx->effect();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(vsthost::fourcc_text(e->uniqueID), "Qzvk");
  EXPECT_EQ(e->numParams, 8);
  EXPECT_EQ(e->numPrograms, 8);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  // Each pair of flags is masked separately: replacing processing and an editor must both be set,
  // while the synth and program-chunk flags must both be clear.
  EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsHasEditor), effFlagsCanReplacing | effFlagsHasEditor);
  EXPECT_EQ(e->flags & (effFlagsIsSynth | effFlagsProgramChunks), 0);
  EXPECT_EQ(fx->get_text(effGetEffectName), "Velbrin");
  EXPECT_EQ(fx->get_text(effGetVendorString), "Tarvel");
  EXPECT_EQ(fx->get_text(effGetProductString), "Tarvel Velbrin 1.60");
  EXPECT_EQ(fx->dispatch(effGetVendorVersion), 352);
  const char* names[] = {"Cutoff Freq", "Resonance", "Nbr Bands", "Dist Gain",
                         "Dist Routing", "Band Spacing", "Evolution", "Tone"};
  for (int index = 0; index < 8; ++index) EXPECT_EQ(fx->param_name(index), names[index]);
  EXPECT_EQ(fx->program_name_indexed(0), "Velbrin Init");
  EXPECT_EQ(fx->program_name_indexed(7), "Crushed Bells");
  EXPECT_EQ(fx->dispatch(effGetProgram), 0);
}

// Changing a's program and parameter 7 must leave b at program 0 with a different parameter 7, so
// no state is shared between instances.
TEST_F(PluginHost, InstancesAreIndependentAndChunksRoundTrip) {
  auto a = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  auto b = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(a && b);
  a->dispatch(effSetProgram, 0, 2);
  a->effect()->setParameter(a->effect(), 7, 0.125f);
  EXPECT_EQ(b->dispatch(effGetProgram), 0);
  EXPECT_NE(b->effect()->getParameter(b->effect(), 7), 0.125f);
  const std::vector<uint8_t> bank = a->get_chunk(false);
  const std::vector<uint8_t> preset = a->get_chunk(true);
  EXPECT_EQ(bank.size(), 872u);
  EXPECT_EQ(preset.size(), 108u);
  // Loading a's preset chunk must bring in a's current program: the program name then reads back
  // as "Dark Comb".
  ASSERT_TRUE(b->set_chunk(bank, false));
  EXPECT_EQ(b->get_chunk(false), bank);
  ASSERT_TRUE(b->set_chunk(preset, true));
  EXPECT_EQ(b->get_chunk(true), preset);
  EXPECT_EQ(b->get_text(effGetProgramName), "Dark Comb");
}

TEST_F(PluginHost, ProcessesTheDemoSignal) {
  auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
  ASSERT_TRUE(fx);
  fx->dispatch(effSetProgram, 0, 1);
  fx->start(44100.0f, 256);
  std::vector<std::vector<float>> in(2, std::vector<float>(22050)), out;
  double phase = 0.0;
  // The phase advances 220/44100 ≈ 0.00499 per frame and floor wraps it into 0..1, so the input is
  // a 220 Hz saw between -0.5 and 0.5, about 200 frames per cycle, over 22050 frames (half a
  // second).
  for (size_t f = 0; f < in[0].size(); ++f) {
    phase += 220.0 / 44100.0;
    phase -= std::floor(phase);
    in[0][f] = in[1][f] = static_cast<float>(phase - 0.5);
  }
  fx->process(in, out);
  fx->stop();
  ASSERT_EQ(out.size(), 2u);
  // Only channel 0 is checked; an energy above 1 shows the output is not near silence.
  double energy = 0.0;
  for (float v : out[0]) {
    ASSERT_TRUE(std::isfinite(v));
    energy += double(v) * v;
  }
  EXPECT_GT(energy, 1.0);
}

}  // namespace
