// A host that restores state on a thread of its own: it loads banks,
// presets and programs, renames and reads programs while the editor's thread
// fades between memories and stores into them, and the audio thread
// automates, sends bound controllers and processes. Meant for the address
// and thread sanitizers as much as for itself: the bank's programs are
// replaced and freed all the while, and the DSP's program name is written
// by both threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor_fixture.h"
#include "mppi/BankManager.h"
#include "mppi/ProgramSlot.h"
#include "preset_test_util.h"

#ifndef EDITOR_ROUNDS
#define EDITOR_ROUNDS 120
#endif

namespace editor_test {
namespace {

using preset_test::memory;
using preset_test::store_switch;

constexpr int kBlock = 64;
constexpr int kHostMinRounds = 200;

class PresetThreads : public EditorTest {
 protected:
  mppi::PresetManager& presets() { return gui->use_preset_part().use_presets(); }

  static std::vector<uint8_t> cut_bank(const std::vector<uint8_t>& chunk, int nbr_programs) {
    mppi::BankManager bank;
    EXPECT_EQ(bank.read(chunk.data(), int(chunk.size())), 0);
    bank.set_nbr_programs(nbr_programs);
    std::vector<uint8_t> out(size_t(bank.size()));
    EXPECT_EQ(bank.write(out.data()), 0);
    return out;
  }
  static void add_names(const std::vector<uint8_t>& chunk, std::set<std::string>& names) {
    mppi::BankManager bank;
    ASSERT_EQ(bank.read(chunk.data(), int(chunk.size())), 0);
    for (int i = 0; i < bank.get_nbr_programs(); ++i) names.insert(bank.use_program(i).get_name());
  }
  static std::string loader_name(int round) { return "Loaded " + std::to_string(round % 8); }
};

TEST_F(PresetThreads, HostLoadsProgramsWhileTheEditorFadesAndStores) {
  fx->start(44100.0f, kBlock);
  ASSERT_TRUE(open());
  AEffect* e = fx->effect();
  const std::vector<uint8_t> full_bank = fx->get_chunk(false);
  const std::vector<uint8_t> bank_3 = cut_bank(full_bank, 3);
  fx->dispatch(effSetProgram, 0, 5);
  const std::vector<uint8_t> preset = fx->get_chunk(true);
  ASSERT_FALSE(full_bank.empty() || preset.empty());

  // Every name a program, a memory or the DSP can hold in this test.
  std::set<std::string> names;
  add_names(full_bank, names);
  {
    mppi::ProgramSlot prog;
    ASSERT_EQ(prog.read(preset.data(), int(preset.size())), 0);
    names.insert(prog.get_name());
  }
  for (int i = 0; i < 8; ++i) names.insert(presets().use_bank().use_program(i).get_name());
  for (int i = 0; i < 8; ++i) names.insert(loader_name(i));
  // The host's name calls give at most 23 or 24 characters.
  for (const std::string& name : std::set<std::string>(names)) {
    names.insert(name.substr(0, kVstMaxProgNameLen - 1));
    names.insert(name.substr(0, kVstMaxProgNameLen));
  }

  vsthost::rt_reset();
  std::atomic<bool> editor_done{false}, host_done{false};
  std::atomic<bool> finite{true};
  std::atomic<int> nbr_blocks{0}, host_rounds{0}, bad_names{0}, bad_chunks{0};

  std::thread audio([&] {
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock, 0.1f)), out;
    for (int round = 0; !host_done.load() || round < 200; ++round) {
      const int index = round % 8;
      e->setParameter(e, index, float(round % 17) / 16.0f);
      fx->send_midi({{0xB0, 99, 0}, {0xB0, 98, (index + 1) % 8}, {0xB0, 6, round & 127}, {0xB0, 38, 0}});
      fx->process(in, out);
      for (const auto& chn : out)
        for (float v : chn)
          if (!std::isfinite(v)) finite = false;
      nbr_blocks.store(round + 1);
    }
  });

  // The host's loader thread: as long as the editor works, and at least its
  // own share.
  std::thread host([&] {
    char text[kVstMaxProgNameLen + 1] = {};
    for (int round = 0; !editor_done.load() || round < kHostMinRounds; ++round) {
      if (!fx->set_chunk(round % 3 == 1 ? bank_3 : full_bank, false)) ++bad_chunks;
      fx->dispatch(effSetProgram, 0, round % 3);
      if (round % 4 == 0 && !fx->set_chunk(preset, true)) ++bad_chunks;
      std::string name = loader_name(round);
      fx->dispatch(effSetProgramName, 0, 0, name.data());
      fx->dispatch(effGetProgramName, 0, 0, text);
      if (!names.count(text)) ++bad_names;
      const int nbr_programs = e->numPrograms;
      const int program = int(fx->dispatch(effGetProgram));
      if (program < 0 || program >= nbr_programs) ++bad_chunks;
      if (fx->dispatch(effGetProgramNameIndexed, round % 8, 0, text) && !names.count(text)) ++bad_names;
      if (round % 8 == 0) {
        mppi::BankManager bank;
        const std::vector<uint8_t> chunk = fx->get_chunk(false);
        if (chunk.empty() || bank.read(chunk.data(), int(chunk.size())) != 0 ||
            (bank.get_nbr_programs() != 3 && bank.get_nbr_programs() != 8)) {
          ++bad_chunks;
        }
        fx->clear_log();
      }
      host_rounds.store(round + 1);
    }
  });

  // The editor's thread: a fade to another memory each round (two ticks of
  // it on the moved clock), a store every fourth round.
  int nbr_stores = 0;
  for (int round = 0; round < EDITOR_ROUNDS; ++round) {
    if (round % 4 == 3) {
      click(store_switch());
      run_ms(60, 30);
      if (gui->use_preset_part().use_store_switch().get_value() >= 0.5) ++nbr_stores;
    }
    click(memory(round % 8 + 1));
    run_ms(210, 30);
  }
  editor_done.store(true);
  host.join();
  host_done.store(true);
  audio.join();

  EXPECT_TRUE(finite);
  EXPECT_GE(nbr_blocks.load(), 200);
  EXPECT_GE(host_rounds.load(), kHostMinRounds);
  EXPECT_GT(nbr_stores, 0);
  EXPECT_EQ(bad_chunks.load(), 0);
  EXPECT_EQ(bad_names.load(), 0);
  for (int i = 0; i < 8; ++i) {
    const mppi::ProgramSlot& prog = presets().use_bank().use_program(i);
    EXPECT_TRUE(names.count(prog.get_name())) << "memory " << i + 1 << ": " << prog.get_name();
    EXPECT_EQ(prog.get_nbr_param(), 8) << i;
  }
  // A fade running on, now alone, ends on its memory.
  run_ms(1200, 30);
  EXPECT_TRUE(names.count(dsp->get_prog_name())) << dsp->get_prog_name();
  if (vsthost::rt_hooks_active()) {
    const vsthost::RtCounts counts = vsthost::rt_counts();
    EXPECT_EQ(counts.nbr_alloc, 0);
    EXPECT_EQ(counts.nbr_lock, 0);
  }
  fx->stop();
}

}  // namespace
}  // namespace editor_test
