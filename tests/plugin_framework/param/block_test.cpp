// The audio block path: the bank hand-over at block start, the host tempo,
// the floating-point guard of the computing entries, and a failing DSP.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <stdexcept>

#include "mppi/BankManager.h"
#include "mppi/FpuGuard.h"
#include "mppi/Vst2WinEditor.h"
#include "fresh_world.h"
#include "param_plugin.h"

namespace {

using param_test::Effect;
using param_test::open_effect;

class BlockPath : public FreshWorld {
 protected:
  void SetUp() override { param_test::setup() = param_test::DspSetup(); }

  static void run_blocks(Effect& e, int nbr_blocks, int block_size = 64) {
    std::vector<std::vector<float>> in(2, std::vector<float>(static_cast<size_t>(nbr_blocks * block_size), 0.5f));
    std::vector<std::vector<float>> out;
    e.fx->process(in, out, block_size);
  }
};

TEST_F(BlockPath, BanksReachTheAudioThreadAtBlockStart) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  e.fx->start(44100.0f, 64);
  e.fx->clear_log();
  // The first block takes the bank given at construction, once.
  run_blocks(e, 3);
  EXPECT_EQ(e.dsp->_bank_names, std::vector<std::string>{"Road A"});
  EXPECT_EQ(e.fx->log().nbr_update_display, 1);

  // The editor hands a bank over: the next block takes it, without the editor's hook.
  mppi::BankManager bank(2);
  bank.use_program(0).set_name("Loaded");
  e.editor_host().write_bank(bank);
  e.fx->clear_log();
  run_blocks(e, 2);
  EXPECT_EQ(e.dsp->_bank_names, (std::vector<std::string>{"Road A", "Loaded"}));
  EXPECT_EQ(e.fx->log().nbr_update_display, 1);
  EXPECT_TRUE(e.gui->_bank_hook_names.empty());

  // Two banks between two blocks: only the newest is taken. The DSP's own
  // hand-over passes the editor's hook first.
  bank.use_program(0).set_name("First");
  e.dsp_host().write_bank(bank);
  bank.use_program(0).set_name("Second");
  e.dsp_host().write_bank(bank);
  EXPECT_EQ(e.gui->_bank_hook_names, (std::vector<std::string>{"First", "Second"}));
  e.fx->clear_log();
  run_blocks(e, 2);
  EXPECT_EQ(e.dsp->_bank_names, (std::vector<std::string>{"Road A", "Loaded", "Second"}));
  EXPECT_EQ(e.fx->log().nbr_update_display, 1);
  e.fx->stop();
}

TEST_F(BlockPath, HostTempoIsPassedOnWhenItChanges) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  e.fx->start(44100.0f, 64);
  run_blocks(e, 4);
  EXPECT_EQ(e.dsp->_tempo_arr, std::vector<float>{120.0f});
  EXPECT_DOUBLE_EQ(e.plugin->use_editor_holder()->get_tempo(), 120.0);
  EXPECT_EQ(e.fx->log().nbr_get_time, 4);

  e.fx->change_config([](vsthost::HostConfig& config) { config.tempo = 121.0; });
  run_blocks(e, 4);
  EXPECT_EQ(e.dsp->_tempo_arr, (std::vector<float>{120.0f, 121.0f}));
  EXPECT_DOUBLE_EQ(e.plugin->use_editor_holder()->get_tempo(), 121.0);

  // No valid tempo, or no time information at all: the tempo stays.
  e.fx->change_config([](vsthost::HostConfig& config) {
    config.tempo = 90.0;
    config.tempo_valid = false;
  });
  run_blocks(e, 2);
  e.fx->change_config([](vsthost::HostConfig& config) { config.give_time = false; });
  run_blocks(e, 2);
  EXPECT_EQ(e.dsp->_tempo_arr.size(), 2u);
  e.fx->stop();
}

TEST_F(BlockPath, HostWithoutTimeNeverSetsATempo) {
  vsthost::HostConfig config;
  config.give_time = false;
  Effect e = open_effect(config);
  ASSERT_TRUE(e.fx);
  e.fx->start(44100.0f, 64);
  run_blocks(e, 4);
  EXPECT_TRUE(e.dsp->_tempo_arr.empty());
  EXPECT_EQ(e.plugin->use_editor_holder()->get_tempo(), 0.0);
  e.fx->stop();
}

// The computing entries run with round-to-nearest and give the caller its
// own rounding mode back, also when the DSP raises.
TEST_F(BlockPath, GuardKeepsTheCallersRoundingMode) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  e.fx->start(44100.0f, 64);
  const int saved = std::fegetround();
  for (int mode : {FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
    SCOPED_TRACE(mode);
    e.dsp->_process_rounding = e.dsp->_load_rounding = e.dsp->use_range_param(1)._text_rounding = -1;
    std::fesetround(mode);
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.25f)), out;
    e.fx->process(in, out);
    const int after_process = std::fegetround();
    e.fx->dispatch(effSetProgram, 0, 2);
    const int after_program = std::fegetround();
    e.fx->param_display(1);
    const int after_display = std::fegetround();
    char text[256] = {};
    e.fx->dispatch(effVendorSpecific, effGetParamDisplay, 1, text, 0.5f);
    const int after_vendor = std::fegetround();
    std::fesetround(saved);

    EXPECT_EQ(after_process, mode);
    EXPECT_EQ(after_program, mode);
    EXPECT_EQ(after_display, mode);
    EXPECT_EQ(after_vendor, mode);
    EXPECT_EQ(e.dsp->_process_rounding, FE_TONEAREST);
    EXPECT_EQ(e.dsp->_load_rounding, FE_TONEAREST);
    EXPECT_EQ(e.dsp->use_range_param(1)._text_rounding, FE_TONEAREST);
  }

  // A raising DSP: the host sees nothing of it, and gets its mode back.
  e.dsp->_throw_in_process = true;
  std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.25f)), out;
  std::fesetround(FE_UPWARD);
  e.fx->process(in, out);
  const int after_throw = std::fegetround();
  std::fesetround(saved);
  EXPECT_EQ(after_throw, FE_UPWARD);
  e.dsp->_throw_in_process = false;
  e.fx->stop();

  // Every way out of the guard.
  std::fesetround(FE_TOWARDZERO);
  try {
    mppi::FpuGuard guard;
    throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  const int after_guard = std::fegetround();
  std::fesetround(saved);
  EXPECT_EQ(after_guard, FE_TOWARDZERO);
}

}  // namespace
