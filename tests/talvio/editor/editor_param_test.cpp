// Parameters both ways between the editor and the host: a drag and a typed
// value reach the DSP and the host's begin, automate and end edit; the
// host's values reach the controls at once on the editor's thread and at the
// next timer pass from any other; a parameter the user holds refuses them,
// and a value its control refused shows once the user lets go; the note-snap
// switch; highlight states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "dsp/ParamCutFreq.h"
#include "editor_fixture.h"
#include "hang_limit.h"
#include "mppi/MetaControl.h"
#include "pengui/DefaultEventListener.h"
#include "pengui/Messages.h"
#include "win32/user_input.h"

#ifndef HELD_TRIALS
#define HELD_TRIALS 100
#endif

namespace editor_test {
namespace {

using ParamTravel = EditorTest;

// Only the cutoff's own edits, and the end edit once the claim expired.
std::string cutoff_edits(vsthost::HostedEffect& fx) {
  std::string edits = fx.log().edits();
  edits.erase(std::remove(edits.begin(), edits.end(), ' '), edits.end());
  // "A0A0" runs folded: the number of automations depends on the smoothing steps.
  std::string folded;
  for (size_t i = 0; i < edits.size(); i += 2) {
    const std::string item = edits.substr(i, 2);
    if (folded.size() < 2 || item != folded.substr(folded.size() - 2)) folded += item;
  }
  return folded;
}

// Every gesture the host heard has ended (the background thread ends them).
bool ended(vsthost::HostedEffect& fx) {
  return fx.wait_for(
      [](const vsthost::HostLog& log) {
        return !log.end_edit_arr.empty() && log.end_edit_arr.size() == log.begin_edit_arr.size();
      },
      testsupport::hang_seconds_left());
}

TEST_F(ParamTravel, DragOnKnobAReachesTheDspAndTheHost) {
  ASSERT_TRUE(open());
  TalGuiMain& main = gui->use_main_part();
  const vsthost::Picture before = shown();
  const float cutoff = param(0);
  const std::string text = main.use_text_a().get_text();
  fx->clear_log();

  drag(knob_a(), POINT{knob_a().x, knob_a().y - 40});
  run_ms(1200);  // the glide after the release settles, the claim expires
  ASSERT_TRUE(ended(*fx));

  EXPECT_GT(param(0), cutoff + 0.1f) << "40 pixels up of 256 for the whole range";
  EXPECT_EQ(dsp->use_param(0).get_nrm_val(), param(0));
  EXPECT_NEAR(main.use_knob_a().get_value(), param(0), 1e-6);
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));
  EXPECT_NE(std::string(main.use_text_a().get_text()), text);
  EXPECT_EQ(cutoff_edits(*fx), "B0A0E0") << fx->log().edits();
  // Knob and field redrew; the rest of the panel did not change.
  const vsthost::Picture after = shown();
  EXPECT_GT(count_differences(crop(before, 100, 163, 100, 100), crop(after, 100, 163, 100, 100)), 50);
  EXPECT_GT(count_differences(crop(before, 108, 267, 72, 12), crop(after, 108, 267, 72, 12)), 5);
  EXPECT_EQ(count_differences(crop(before, 0, 280, 90, 55), crop(after, 0, 280, 90, 55)), 0);
}

// The background probe that ends the host's gestures runs exactly between
// the release and the glide's first step (the clock stands still there):
// the glide is still the drag's gesture, and the host hears one begin and
// one end for the whole press, release and glide.
TEST_F(ParamTravel, AProbeBetweenTheReleaseAndTheGlideEndsNoGesture) {
  ASSERT_TRUE(open());
  fx->clear_log();
  drag(knob_a(), POINT{knob_a().x, knob_a().y - 40});
  const float released = param(0);
  plugin->flush_gestures();
  EXPECT_TRUE(fx->log().end_edit_arr.empty()) << fx->log().edits();
  run_ms(1200);
  ASSERT_TRUE(ended(*fx));
  EXPECT_GT(param(0), released) << "the glide went on after the probe";
  EXPECT_EQ(cutoff_edits(*fx), "B0A0E0") << fx->log().edits();
  EXPECT_NEAR(gui->use_main_part().use_knob_a().get_value(), param(0), 1e-6);
}

// A new press during the glide a release left running ends the glide's
// gesture before its own begins, and so does a double click before its
// reset: the host hears two begin/end pairs one after the other, never one
// joined to or inside the other, whether the gesture task's pass falls
// between the press and its first change or not.
TEST_F(ParamTravel, APressDuringTheGlideEndsItsHostGestureFirst) {
  ASSERT_TRUE(open());
  const POINT knob = knob_a();
  for (bool double_click : {false, true}) {
    SCOPED_TRACE(double_click ? "a double click" : "a press");
    fx->clear_log();
    drag(knob, POINT{knob.x, knob.y - 40});
    run_ms(30);  // a glide step
    ASSERT_NE(gui->use_main_part().use_knob_a().use_behaviour().get_mode(), pengui::PotBehaviour::kIdle);
    if (double_click) {
      // The clock stands still between the clicks.
      click(knob);
      click(knob);
    } else {
      drag(knob, POINT{knob.x, knob.y + 20});
    }
    run_ms(1200);
    ASSERT_TRUE(ended(*fx));
    EXPECT_EQ(cutoff_edits(*fx), "B0A0E0B0A0E0") << fx->log().edits();
  }
}

TEST_F(ParamTravel, HostValuesAtOnceOnTheEditorsThreadAtTheNextPassFromAnother) {
  ASSERT_TRUE(open());
  TalGuiMain& main = gui->use_main_part();
  AEffect* e = fx->effect();
  e->setParameter(e, 0, 0.25f);
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.25, 1e-6) << "the editor's thread: at once";
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));

  std::thread host_thread([e] { e->setParameter(e, 0, 0.625f); });
  host_thread.join();
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.25, 1e-6) << "another thread: nothing touched";
  EXPECT_EQ(param(0), 0.625f);
  run_ms(12);  // the thread timer comes every 10 ms at the shortest
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.625, 1e-6) << "the next timer pass";
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));

  // Newest wins, per parameter.
  std::thread burst([e] {
    for (int i = 1; i <= 100; ++i) e->setParameter(e, 1, i / 100.0f);
    e->setParameter(e, 7, 0.125f);
  });
  burst.join();
  run_ms(12);  // the thread timer comes every 10 ms at the shortest
  EXPECT_NEAR(gui->use_main_part().use_knob_b().get_value(), 1.0, 1e-6);
  EXPECT_NEAR(gui->use_main_part().use_fader_h().get_value(), 0.125, 1e-6);

  // While closed, values wait; opening shows them.
  close();
  std::thread closed_thread([e] { e->setParameter(e, 0, 0.5f); });
  closed_thread.join();
  e->setParameter(e, 7, 0.75f);
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.625, 1e-6);
  ASSERT_TRUE(open());
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.5, 1e-6);
  EXPECT_NEAR(main.use_fader_h().get_value(), 0.75, 1e-6);

  // Indices outside the table are refused.
  gui->set_param_val(-1, 0.5f, 100);
  gui->set_param_val(8, 0.5f, 100);
}

TEST_F(ParamTravel, AHeldParameterRefusesTheHost) {
  ASSERT_TRUE(open());
  TalGuiMain& main = gui->use_main_part();
  win32::move_to(frame, knob_a().x, knob_a().y);
  idle(1);
  win32::press(win32::Button::kLeft);
  idle(1);
  run_ms(10);  // the first tick claims the parameter for the gesture
  const double held = main.use_knob_a().get_value();
  const float value = param(0);
  AEffect* e = fx->effect();
  e->setParameter(e, 0, 0.9f);
  EXPECT_EQ(param(0), value) << "the priority list refuses the host";
  gui->set_param_val(0, 0.9f, 100);
  EXPECT_EQ(main.use_knob_a().get_value(), held) << "and so does the control";
  win32::release(win32::Button::kLeft);
  idle(1);
  run_ms(600);
  e->setParameter(e, 0, 0.9f);
  EXPECT_NEAR(main.use_knob_a().get_value(), 0.9, 1e-6) << "released and expired: the host again";
}

// The host sets the cutoff once from a thread of its own, just before the
// held knob's first tick claims the parameter for the gesture: the host's
// value is taken, and the knob refuses to show it while it is held. The
// host's thread is started from the tick itself (the knob asks its listeners
// before the claim), so every trial meets that moment, whatever the threads'
// timing.
class HostChangeBeforeTheClaim : public pengui::DefaultEventListener {
 public:
  explicit HostChangeBeforeTheClaim(AEffect* effect) : _effect(effect) {}
  void arm(float value) {
    _value = value;
    _armed = true;
  }
  bool is_armed() const { return _armed; }
  bool may_begin_gesture(int code) override {
    if (_armed && code == 200) {
      _armed = false;
      std::thread host([this] { _effect->setParameter(_effect, 0, _value); });
      host.join();
    }
    return true;
  }

 private:
  AEffect* _effect;
  float _value = 0.0f;
  bool _armed = false;
};

// Pressed, held without a move while the host's value is refused, released:
// the knob ends showing the parameter's value, as the editor reopened draws
// it, and the glide left by the release does not carry the parameter back.
TEST_F(ParamTravel, AHeldKnobShowsTheValueItRefusedOnceReleased) {
  ASSERT_TRUE(open());
  pengui::ControlInterface& knob = gui->use_main_part().use_knob_a();
  HostChangeBeforeTheClaim host_change(fx->effect());
  knob.push_back_listener(&host_change);
  constexpr int kTrials = HELD_TRIALS;
  int refused = 0, wrong_value = 0, carried_back = 0, wrong_picture = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const float value = (trial % 2 == 0 ? 0.3f : 0.7f) + float(trial) / 1000.0f;
    win32::move_to(frame, knob_a().x, knob_a().y);
    idle(1);
    host_change.arm(value);
    win32::press(win32::Button::kLeft);
    idle(1);
    run_ms(45);  // the first tick, then passes of the pending values
    ASSERT_FALSE(host_change.is_armed()) << trial;
    ASSERT_EQ(param(0), value) << "the host came before the claim, " << trial;
    if (std::fabs(knob.get_value() - double(value)) > 1e-6) ++refused;
    win32::release(win32::Button::kLeft);
    idle(1);
    run_ms(60);
    if (param(0) != value) ++carried_back;
    if (std::fabs(knob.get_value() - double(param(0))) > 1e-6) ++wrong_value;
    // Painted whole, as the reopened editor is: a turned face painted in
    // part can differ by one level where the paint's tiles cut it.
    pengui::Invalidate whole(0, 0, TalvioGui::kWidth, TalvioGui::kHeight);
    gui->use_control_root().handle_message(whole);
    idle(1);
    const vsthost::Picture released = shown();
    close();
    win32test::advance_clock_ms(1000);  // the next press is no double click
    ASSERT_TRUE(open());
    if (count_differences(released, shown()) != 0) ++wrong_picture;
  }
  knob.remove_listener(&host_change);
  EXPECT_EQ(refused, kTrials) << "held, the knob kept the value it was pressed at";
  EXPECT_EQ(carried_back, 0);
  EXPECT_EQ(wrong_value, 0);
  EXPECT_EQ(wrong_picture, 0);
}

TEST_F(ParamTravel, TypedValuesEnterEscapeAndNonsense) {
  ASSERT_TRUE(open());
  TalGuiMain& main = gui->use_main_part();
  fx->clear_log();
  click(text_a());
  win32::type_text(u"440\r");
  idle();
  EXPECT_NEAR(dsp->use_param(0).get_nat_val(), 440.0, 0.05);
  EXPECT_EQ(display(0), "440.0");
  EXPECT_EQ(std::string(main.use_text_a().get_text()), "440.0");
  EXPECT_NEAR(main.use_knob_a().get_value(), param(0), 1e-6);
  run_ms(600);
  ASSERT_TRUE(ended(*fx));
  EXPECT_EQ(cutoff_edits(*fx), "B0A0E0");

  const float value = param(0);
  click(text_a());
  win32::type_text(u"999\x1b");
  idle();
  EXPECT_EQ(param(0), value) << "Escape leaves the value";
  EXPECT_EQ(std::string(main.use_text_a().get_text()), "440.0") << "and the text";

  click(text_a());
  win32::type_text(u"loud\r");
  idle();
  EXPECT_EQ(param(0), value) << "a text that is not a value changes nothing";
  EXPECT_EQ(std::string(main.use_text_a().get_text()), "loud") << "the field keeps it until the next value";
}

TEST_F(ParamTravel, NoteSnapSwitch) {
  ASSERT_TRUE(open());
  TalGuiMain& main = gui->use_main_part();
  AEffect* e = fx->effect();
  e->setParameter(e, 0, ParamCutFreq::conv_hz_to_nrm(440.0));
  const std::vector<double>& magnets = main.use_nfs_listener().use_magnets();
  ASSERT_EQ(magnets.size(), 96u);
  EXPECT_NEAR(ParamCutFreq::conv_nrm_to_hz(float(magnets.front())), 41.2, 0.01) << "MIDI note 28";
  EXPECT_NEAR(ParamCutFreq::conv_nrm_to_hz(float(magnets.back())), 9956.1, 0.1) << "MIDI note 123";

  click(note_snap());
  run_ms(400);
  EXPECT_EQ(main.use_flipflop_i().get_value(), 1.0);
  EXPECT_EQ(std::string(main.use_text_a().get_text()), "A 5");
  // Drags snap to semitones.
  drag(knob_a(), POINT{knob_a().x, knob_a().y - 20});
  run_ms(600);
  const double v = main.use_knob_a().get_value();
  EXPECT_NE(std::find(magnets.begin(), magnets.end(), v), magnets.end()) << v;
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));
  EXPECT_TRUE(display(0).find('#') != std::string::npos || display(0)[1] == ' ') << display(0);

  click(note_snap());
  run_ms(400);
  EXPECT_EQ(main.use_flipflop_i().get_value(), 0.0);
  EXPECT_EQ(std::string(main.use_text_a().get_text()), display(0));
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(display(0)[0]))) << display(0);
  drag(knob_a(), POINT{knob_a().x, knob_a().y - 7});
  run_ms(600);
  EXPECT_EQ(std::find(magnets.begin(), magnets.end(), main.use_knob_a().get_value()), magnets.end());
}

TEST_F(ParamTravel, HighlightStates) {
  ASSERT_TRUE(open());
  pengui::ControlInterface* knob = (*gui->use_param_table())[0].get_control();
  auto knob_area = [&] { return crop(shown(), 100, 163, 100, 100); };
  // Painted as the states will be, over the knob's own box (a whole-window
  // paint cuts other tiles, and a turned face can differ by one level there).
  gui->set_param_state(0, 0);
  idle();
  const vsthost::Picture plain = knob_area();
  vsthost::Picture seen[3];
  for (bool enabled : {false, true}) {
    knob->set_highlight_enabled(enabled);
    for (int state = 0; state < 3; ++state) {
      gui->set_param_state(0, state);
      idle();
      EXPECT_EQ(knob->get_highlight(), state);
      seen[state] = knob_area();
    }
    EXPECT_EQ(count_differences(seen[0], plain), 0) << "state 0 shows nothing";
    if (!enabled) {
      EXPECT_EQ(count_differences(seen[1], plain), 0) << "drawing off";
      EXPECT_EQ(count_differences(seen[2], plain), 0) << "drawing off";
    } else {
      EXPECT_GT(count_differences(seen[1], plain), 10) << "tl_01_1";
      EXPECT_GT(count_differences(seen[2], plain), 10) << "tl_01_0";
      EXPECT_GT(count_differences(seen[1], seen[2]), 10);
    }
  }
  gui->set_param_state(9, 1);  // outside the table: nothing
}

}  // namespace
}  // namespace editor_test
