// The preset bar in the editor, driven by clicks and typing on the moved
// clock: the memories from the factory bank, fades to a memory (continuous
// parameters blended, stepped ones jumping, the host told what source 140
// may claim, a held parameter keeping its control), fade time 0, a memory
// chosen during a fade, storing a sound, and the fade-time field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "mppi/BankManager.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/ProgramSlot.h"
#include "preset_test_util.h"
#include "win32/user_input.h"

namespace editor_test {
namespace {

using preset_test::fade_field;
using preset_test::memory;
using preset_test::store_switch;

const char* const kFactoryNames[8] = {"Bank Init",   "Warm Formant", "Tight Resonator", "Wide Shimmer",
                                      "Grit Box",    "Hollow Tube",  "Sub Rumble",      "Bright Lattice"};

class PresetBar : public EditorTest {
 protected:
  mppi::PresetManager& presets() { return gui->use_preset_part().use_presets(); }
  const mppi::ProgramSlot& memory_prog(int number) { return presets().use_bank().use_program(number - 1); }
  std::vector<float> dsp_values() {
    std::vector<float> v;
    for (int i = 0; i < dsp->get_nbr_param(); ++i) v.push_back(dsp->use_param(i).get_nrm_val());
    return v;
  }
  bool fading() {
    for (int i = 0; i < 8; ++i)
      if (presets().use_entry(i).is_fading()) return true;
    return false;
  }
  std::string field_text() { return gui->use_preset_part().use_fade_field().get_text(); }
  void type_fade_time(const std::u16string& text) {
    click(fade_field());
    win32::type_text(text + u"\r");
    idle();
  }
  bool stepped(int index) { return dsp->use_param(index).get_type() != 0; }
  // Host automation received for a parameter since the log was cleared.
  int automations(int index) {
    int n = 0;
    for (const auto& a : fx->log().automate_arr) n += a.first == index;
    return n;
  }
};

TEST_F(PresetBar, StartsWithTheFactoryBankAndOneSecond) {
  ASSERT_TRUE(open());
  ASSERT_EQ(presets().get_nbr_memories(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(memory_prog(i + 1).get_name(), kFactoryNames[i]) << i;
    EXPECT_EQ(memory_prog(i + 1).get_nbr_param(), 8);
  }
  EXPECT_FLOAT_EQ(memory_prog(3)[0], 0.686482f);
  EXPECT_EQ(field_text(), "1");
  EXPECT_NEAR(presets().use_time_fader().get_time(), 1.0, 1e-9);
  EXPECT_NEAR(gui->use_preset_part().use_fade_fader().get_value(), 0.150515, 1e-6);

  // A second init answers 0 and keeps the memories.
  mppi::ProgramSlot before = memory_prog(2);
  pengui::ControlInterface* none[8] = {};
  EXPECT_EQ(presets().init(gui, nullptr, none, nullptr, nullptr, nullptr, nullptr, nullptr, "default_preset_bank"), 0);
  EXPECT_STREQ(memory_prog(2).get_name(), before.get_name());
  EXPECT_EQ(memory_prog(2)[3], before[3]);
}

TEST_F(PresetBar, MemoryThreeFadesOverOneSecond) {
  ASSERT_TRUE(open());
  AEffect* e = fx->effect();
  // A start far from the memory, so that every step of the fade shows.
  for (int i = 0; i < 8; ++i) e->setParameter(e, i, 0.0f);
  run_ms(600);  // the host's claims lapse
  const std::vector<float> start = dsp_values();
  const mppi::ProgramSlot target = memory_prog(3);
  // The user holds Resonance as a knob drag does.
  const float knob_b = float(gui->use_main_part().use_knob_b().get_value());
  ASSERT_TRUE(gui->get_host()->lock_param(1, 200));
  fx->clear_log();

  click(memory(3));
  run_ms(15);  // the first timer pass (the window's timer runs every 10 ms): a tick at about t = 0
  ASSERT_TRUE(fading());
  std::vector<float> v = dsp_values();
  for (int i = 0; i < 8; ++i) {
    if (stepped(i)) {
      EXPECT_EQ(v[size_t(i)], target[i]) << "stepped parameter " << i << " jumps";
    } else {
      EXPECT_NEAR(v[size_t(i)], start[size_t(i)], 0.05 * std::fabs(target[i] - start[size_t(i)]) + 1e-6) << i;
    }
  }

  run_ms(285);  // 0.3 s in
  v = dsp_values();
  for (int i = 0; i < 8; ++i) {
    if (stepped(i)) continue;
    const double expected = start[size_t(i)] + (target[i] - start[size_t(i)]) * 0.3;
    EXPECT_NEAR(v[size_t(i)], expected, 0.12 * std::fabs(target[i] - start[size_t(i)]) + 1e-6) << i;
  }
  // Resonance: the DSP follows the fade, its knob and the host do not.
  EXPECT_GT(v[1], start[1] + 0.1f);
  EXPECT_EQ(gui->use_main_part().use_knob_b().get_value(), knob_b);
  EXPECT_EQ(automations(1), 0);
  EXPECT_GE(automations(0), 3) << "one automation per tick for the cutoff";
  EXPECT_NEAR(gui->use_main_part().use_knob_a().get_value(), v[0], 1e-6);

  run_ms(900);
  EXPECT_FALSE(fading()) << "the timer stops at the end";
  v = dsp_values();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[size_t(i)], target[i]) << i;
  EXPECT_EQ(dsp->get_prog_name(), "Tight Resonator");
  EXPECT_EQ(param(0), target[0]) << "the host's value";
  const size_t ticks = fx->log().automate_arr.size();
  run_ms(300);
  EXPECT_EQ(fx->log().automate_arr.size(), ticks) << "nothing after the last tick";
}

TEST_F(PresetBar, FadeTimeZeroAppliesAtTheFirstTick) {
  ASSERT_TRUE(open());
  type_fade_time(u"0");
  EXPECT_EQ(field_text(), "0");
  EXPECT_EQ(presets().use_time_fader().get_time(), 0.0);
  click(memory(5));
  run_ms(15);
  EXPECT_FALSE(fading());
  const std::vector<float> v = dsp_values();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[size_t(i)], memory_prog(5)[i]) << i;
  EXPECT_EQ(dsp->get_prog_name(), "Grit Box");
}

TEST_F(PresetBar, AnotherMemoryDuringAFadeStartsFromTheSoundOfThatMoment) {
  ASSERT_TRUE(open());
  click(memory(7));  // Sub Rumble: cutoff 0.073
  run_ms(15);
  run_ms(402);
  const std::vector<float> middle = dsp_values();
  ASSERT_GT(std::fabs(middle[0] - memory_prog(7)[0]), 0.05f) << "half-way";
  click(memory(8));  // Bright Lattice: cutoff 0.931
  run_ms(15);
  EXPECT_EQ(int(presets().use_entry(6).is_fading()), 0) << "the first fade stopped";
  EXPECT_TRUE(presets().use_entry(7).is_fading());
  EXPECT_NEAR(dsp_values()[0], middle[0], 0.05) << "the new fade starts where the sound was";
  run_ms(1200);
  EXPECT_EQ(dsp_values()[0], memory_prog(8)[0]);
}

TEST_F(PresetBar, StoreSwitchThenMemoryStoresTheSound) {
  fx->start(44100.0f, 64);
  ASSERT_TRUE(open());
  AEffect* e = fx->effect();
  e->setParameter(e, 0, 0.25f);
  e->setParameter(e, 6, 0.75f);
  run_ms(600);
  const std::vector<float> sound = dsp_values();
  const std::string name = dsp->get_prog_name();
  fx->clear_log();

  click(store_switch());
  run_ms(400);
  ASSERT_EQ(gui->use_preset_part().use_store_switch().get_value(), 1.0);
  click(memory(3));
  run_ms(400);
  EXPECT_EQ(gui->use_preset_part().use_store_switch().get_value(), 0.0) << "the switch turns off";
  EXPECT_FALSE(fading());
  EXPECT_EQ(dsp_values(), sound) << "the DSP does not change";
  EXPECT_EQ(automations(0), 0);
  EXPECT_STREQ(memory_prog(3).get_name(), name.c_str());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(memory_prog(3)[i], sound[size_t(i)]) << i;

  // The plug-in object took the bank: the audio thread hands it over at
  // the next block and the host is asked to update its display.
  const int updates = fx->log().nbr_update_display;
  std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.0f)), out;
  fx->process(in, out);
  EXPECT_EQ(fx->log().nbr_update_display, updates + 1);
  fx->process(in, out);
  EXPECT_EQ(fx->log().nbr_update_display, updates + 1) << "once";

  // The stored memory fades back to that sound later.
  e->setParameter(e, 0, 0.9f);
  run_ms(600);
  click(memory(3));
  run_ms(1200);
  EXPECT_EQ(dsp_values()[0], 0.25f);
}

// The bar as drawn: memories, LOAD and SAVE, the fade fader at 1 s with its
// field, the store switch off and on, the setup button. The whole editor
// goes to the build folder for a person to look at.
TEST_F(PresetBar, BarAgainstGoldenPictures) {
  ASSERT_TRUE(open());
  run_ms(600);
  EXPECT_EQ(compare_golden("preset_bar", crop(shown(), 0, 0, 300, 50)), "");
  click(store_switch());
  run_ms(600);
  EXPECT_EQ(compare_golden("preset_bar_store_on", crop(shown(), 200, 0, 100, 50)), "");
  vsthost::write_png(std::string(OUTPUT_DIR) + "/velbrin-editor-preset-bar.png", shown());
}

TEST_F(PresetBar, TypedFadeTimes) {
  ASSERT_TRUE(open());
  const struct {
    const char16_t* typed;
    double seconds;
    const char* shown;
  } cases[] = {{u"150", 99.0, "99"}, {u"-3", 0.0, "0"},   {u"abc", 0.0, "0"}, {u"nan", 0.0, "0"},
               {u"2.6", 2.6, "3"},   {u"inf", 99.0, "99"}, {u"5", 5.0, "5"}};
  for (const auto& c : cases) {
    type_fade_time(c.typed);
    EXPECT_NEAR(presets().use_time_fader().get_time(), c.seconds, 1e-9) << std::string(c.shown);
    EXPECT_EQ(field_text(), c.shown);
  }
}

}  // namespace
}  // namespace editor_test
