// The built plug-in under a host that loads presets and banks while its
// audio thread automates, sends bound MIDI controllers and processes; and
// what programs and chunks hold afterwards. The stress part is meant for the
// address and thread sanitizers as much as for itself.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "VstHost.h"
#include "mppi/BankManager.h"
#include "fresh_world.h"
#include "plugin_suite.h"

#ifndef CHUNK_ROUNDS
#define CHUNK_ROUNDS 1500
#endif

namespace {

constexpr int kBlock = 64;

class PluginThreads : public PluginSuiteOn<FreshWorld> {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  static std::unique_ptr<vsthost::HostedEffect> make() {
    auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    if (fx) fx->start(44100.0f, kBlock);
    return fx;
  }

  static float param(vsthost::HostedEffect& fx, int index) { return fx.effect()->getParameter(fx.effect(), index); }
  static void set_param(vsthost::HostedEffect& fx, int index, float val) {
    fx.effect()->setParameter(fx.effect(), index, val);
  }

  // The factory bank cut to its first programs, as a host's saved bank.
  static std::vector<uint8_t> short_bank(const std::vector<uint8_t>& bank_chunk, int nbr_programs) {
    mppi::BankManager bank;
    EXPECT_EQ(bank.read(bank_chunk.data(), int(bank_chunk.size())), 0);
    bank.set_nbr_programs(nbr_programs);
    std::vector<uint8_t> out(size_t(bank.size()));
    EXPECT_EQ(bank.write(out.data()), 0);
    return out;
  }
};

// A host's GUI thread loads banks (of 8 and of 3 programs), presets and
// programs in a loop while its audio thread automates every parameter,
// sends NRPNs bound to them and processes blocks. The bank's programs are
// replaced and freed all the while: the audio side must not write into them.
TEST_F(PluginThreads, ChunksLoadWhileTheAudioThreadChangesParameters) {
  auto fx = make();
  ASSERT_TRUE(fx);
  AEffect* e = fx->effect();
  const std::vector<uint8_t> full_bank = fx->get_chunk(false);
  const std::vector<uint8_t> bank_3 = short_bank(full_bank, 3);
  fx->dispatch(effSetProgram, 0, 5);
  const std::vector<uint8_t> preset = fx->get_chunk(true);
  ASSERT_FALSE(full_bank.empty() || preset.empty());

  std::atomic<bool> host_done{false};
  std::atomic<bool> finite{true};
  std::atomic<int> nbr_blocks{0};
  std::thread audio([&] {
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock, 0.1f));
    std::vector<std::vector<float>> out;
    // Every parameter by automation and by its NRPN, then a block.
    std::vector<std::array<int, 3>> nrpn_arr;
    for (int round = 0; !host_done.load() || round < 200; ++round) {
      nrpn_arr.clear();
      for (int index = 0; index < 8; ++index) {
        e->setParameter(e, index, float((round + index) % 17) / 16.0f);
        const std::array<std::array<int, 3>, 4> nrpn = {
            {{0xB0, 99, 0}, {0xB0, 98, index}, {0xB0, 6, (round + index) & 127}, {0xB0, 38, 0}}};
        nrpn_arr.insert(nrpn_arr.end(), nrpn.begin(), nrpn.end());
      }
      fx->send_midi(nrpn_arr);
      fx->process(in, out);
      for (const auto& chn : out) {
        for (float v : chn) {
          if (!std::isfinite(v)) finite = false;
        }
      }
      nbr_blocks.store(round + 1);
    }
  });
  for (int round = 0; round < CHUNK_ROUNDS; ++round) {
    EXPECT_TRUE(fx->set_chunk(round % 3 == 1 ? bank_3 : full_bank, false)) << round;
    fx->dispatch(effSetProgram, 0, round % 8);
    if (round % 4 == 0) {
      EXPECT_TRUE(fx->set_chunk(preset, true)) << round;
    }
    if (round % 8 == 0) {
      EXPECT_FALSE(fx->get_chunk(round % 16 == 0).empty());
      fx->clear_log();
    }
  }
  host_done.store(true);
  audio.join();
  EXPECT_TRUE(finite);
  EXPECT_GE(nbr_blocks.load(), 200);
  EXPECT_LT(fx->dispatch(effGetProgram), e->numPrograms);
  fx->stop();
}

// One host thread loads banks of 8 and of 3 programs while another selects
// programs, some of them beyond the short bank: a selection is checked
// against a program count the load is changing. The selected program always
// lies within the bank; the thread sanitizer watches the rest.
TEST_F(PluginThreads, ProgramsSelectedWhileAnotherThreadLoadsBanks) {
  auto fx = make();
  ASSERT_TRUE(fx);
  const std::vector<uint8_t> full_bank = fx->get_chunk(false);
  const std::vector<uint8_t> bank_3 = short_bank(full_bank, 3);
  std::atomic<bool> loader_done{false};
  std::atomic<int> outside{0}, nbr_selections{0};
  std::thread selector([&] {
    for (int round = 0; !loader_done.load() || round < 200; ++round) {
      fx->dispatch(effSetProgram, 0, round % 8);
      const VstIntPtr program = fx->dispatch(effGetProgram);
      if (program < 0 || program >= 8) ++outside;
      nbr_selections.store(round + 1);
    }
  });
  for (int round = 0; round < CHUNK_ROUNDS; ++round) {
    EXPECT_TRUE(fx->set_chunk(round % 2 == 1 ? bank_3 : full_bank, false)) << round;
  }
  loader_done.store(true);
  selector.join();
  EXPECT_EQ(outside.load(), 0);
  EXPECT_GE(nbr_selections.load(), 200);
  ASSERT_TRUE(fx->set_chunk(bank_3, false));
  fx->dispatch(effSetProgram, 0, 5);
  EXPECT_LT(fx->dispatch(effGetProgram), 3);
  fx->stop();
}

// What a program holds after changes from the host's threads and the audio
// thread: a chunk taken right after a change holds it, a program left and
// selected again keeps it, and a chunk loaded after it wins over it.
TEST_F(PluginThreads, ProgramsAndChunksHoldTheLatestChanges) {
  auto fx = make();
  auto other = make();
  auto factory = make();
  ASSERT_TRUE(fx && other && factory);
  factory->dispatch(effSetProgram, 0, 2);
  const std::vector<uint8_t> factory_preset = factory->get_chunk(true);
  const std::vector<uint8_t> factory_bank = factory->get_chunk(false);
  const float factory_val = param(*factory, 7);
  ASSERT_NE(factory_val, 0.125f);
  ASSERT_NE(factory_val, 0.0625f);
  const float midi_val = 4096.0f / 16383.0f;  // NRPN value 32 << 7
  // Each change is made on the caller's thread, or on one of its own as on a
  // host's audio thread.
  const auto on_thread = [](bool own_thread, const std::function<void()>& change) {
    if (!own_thread) return change();
    std::thread(change).join();
  };
  for (bool own_thread : {false, true}) {
    SCOPED_TRACE(own_thread ? "changes on another thread" : "changes on the host's thread");
    fx->dispatch(effSetProgram, 0, 2);
    on_thread(own_thread, [&] { set_param(*fx, 7, 0.125f); });
    // A chunk right after the change holds it.
    ASSERT_TRUE(other->set_chunk(fx->get_chunk(true), true));

    EXPECT_EQ(param(*other, 7), 0.125f);
    ASSERT_TRUE(other->set_chunk(fx->get_chunk(false), false));
    other->dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(param(*other, 7), 0.125f);

    // The program keeps its changes when the host leaves it and comes back,
    // also those of a bound controller.
    on_thread(own_thread, [&] { fx->send_midi({{0xB0, 99, 0}, {0xB0, 98, 6}, {0xB0, 6, 32}, {0xB0, 38, 0}}); });
    EXPECT_FLOAT_EQ(param(*fx, 6), midi_val);
    fx->dispatch(effSetProgram, 0, 4);
    fx->dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(param(*fx, 7), 0.125f);
    EXPECT_FLOAT_EQ(param(*fx, 6), midi_val);
    // ...and when the host selects it again while it is current.
    on_thread(own_thread, [&] { set_param(*fx, 5, 0.75f); });
    fx->dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(param(*fx, 5), 0.75f);

    // A preset or a bank loaded after a change replaces it, also once the
    // program is selected again.
    on_thread(own_thread, [&] { set_param(*fx, 7, 0.0625f); });
    ASSERT_TRUE(fx->set_chunk(factory_preset, true));
    EXPECT_EQ(param(*fx, 7), factory_val);
    fx->dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(param(*fx, 7), factory_val);
    on_thread(own_thread, [&] { set_param(*fx, 7, 0.0625f); });
    ASSERT_TRUE(fx->set_chunk(factory_bank, false));
    EXPECT_EQ(param(*fx, 7), factory_val);
    fx->dispatch(effSetProgram, 0, 4);
    fx->dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(param(*fx, 7), factory_val);
    EXPECT_EQ(fx->get_chunk(false), factory_bank);
  }
}

}  // namespace
