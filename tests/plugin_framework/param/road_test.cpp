// The one command road: host automation, program selection, MIDI-like DSP
// changes and editor gestures, arbitrated by source priority and the 0.5 s
// hold (the clock moved, not slept), reaching the current program, the DSP
// and the editor; the host hears begin, automate and end of each edit.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "hang_limit.h"
#include "mppi/BankManager.h"
#include "mppi/ProgramSlot.h"
#include "fresh_world.h"
#include "param_plugin.h"
#include "sys/PersistentKeyList.h"
#include "win32_testing.h"

namespace {

using param_test::EDITOR;
using param_test::Effect;
using param_test::open_effect;

// The stand-in's clock stands still for the scope: a hold runs out only
// when the test moves it.
struct HeldClock {
  HeldClock() { win32test::hold_clock(true); }
  ~HeldClock() { win32test::hold_clock(false); }
};

// One parameter's begin, automate and end calls, in order: "B4 A4 E4".
std::string edits_of(const vsthost::HostLog& log, int index) {
  std::string text;
  size_t pos = 0;
  const std::string all = log.edits();
  while (pos < all.size()) {
    size_t end = all.find(' ', pos);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(pos, end - pos);
    if (item.substr(1) == std::to_string(index)) text += (text.empty() ? "" : " ") + item;
    pos = end + 1;
  }
  return text;
}

class CommandRoad : public FreshWorld {
 protected:
  void SetUp() override { param_test::setup() = param_test::DspSetup(); }

  // The current program as the host saves it.
  static float current_value(const Effect& e, int index) {
    void* data_ptr = nullptr;
    const VstIntPtr len = e.effect()->dispatcher(e.effect(), effGetChunk, 1, 0, &data_ptr, 0.0f);
    mppi::ProgramSlot prog;
    EXPECT_EQ(prog.read(data_ptr, static_cast<int>(len)), 0);
    return index < prog.get_nbr_param() ? prog[index] : -1.0f;
  }
};

TEST_F(CommandRoad, HostAutomationReachesProgramDspAndEditor) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  AEffect* a = e.effect();
  e.gui->_shown.clear();
  e.fx->clear_log();
  const int nbr_notify = e.dsp->_nbr_notify;

  a->setParameter(a, 2, 0.25f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 2), 0.25f);
  EXPECT_DOUBLE_EQ(e.dsp->use_param(2).get_nat_val(), 2.5);
  EXPECT_EQ(e.dsp->_nbr_notify, nbr_notify + 1);
  EXPECT_FLOAT_EQ(current_value(e, 2), 0.25f);
  ASSERT_EQ(e.gui->_shown.size(), 1u);
  EXPECT_EQ(e.gui->_shown[0].index, 2);
  EXPECT_FLOAT_EQ(e.gui->_shown[0].value, 0.25f);
  EXPECT_EQ(e.gui->_shown[0].source, 100);
  // Values are not clamped on the road.
  a->setParameter(a, 3, 1.5f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 3), 1.5f);
  // Indices outside the parameters change nothing.
  a->setParameter(a, 8, 0.9f);
  a->setParameter(a, -1, 0.9f);
  EXPECT_EQ(e.gui->_shown.size(), 2u);
  // Nothing goes back to the host.
  EXPECT_EQ(e.fx->log().edits(), "");
  // The program keeps the value once the host has left it.
  const VstIntPtr program = a->dispatcher(a, effGetProgram, 0, 0, nullptr, 0.0f);
  a->dispatcher(a, effSetProgram, 0, program + 1, nullptr, 0.0f);
  EXPECT_FLOAT_EQ(e.plugin->use_bank().use_program(int(program))[2], 0.25f);
}

// Editor code 150 against the host (100) and a MIDI binding (125, through the
// DSP's adapter): the holder keeps lower sources out until 0.5 s after its last
// accepted change, or until it lets go.
TEST_F(CommandRoad, PrioritiesAndTheHoldDecide) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  AEffect* a = e.effect();
  mppi::HostGuiInterface& editor = e.editor_host();
  mppi::HostDspInterface& dsp_host = e.dsp_host();

  ASSERT_TRUE(editor.lock_param(1, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(1, 0.7f, EDITOR));
  a->setParameter(a, 1, 0.2f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 1), 0.7f);
  EXPECT_FALSE(dsp_host.set_param(1, 0.3f, 125));
  EXPECT_FALSE(editor.can_change_param(1, 100));
  EXPECT_TRUE(editor.can_change_param(1, EDITOR));

  win32test::advance_clock_ms(300);
  a->setParameter(a, 1, 0.2f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 1), 0.7f);
  // A further step restarts the hold.
  ASSERT_TRUE(editor.set_param_and_notify(1, 0.75f, EDITOR));
  win32test::advance_clock_ms(400);
  a->setParameter(a, 1, 0.2f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 1), 0.75f);
  // More than 0.5 s after the last step a lower source gets through and holds
  // the parameter itself; the editor ranks higher and is let through at once.
  win32test::advance_clock_ms(200);
  EXPECT_TRUE(dsp_host.set_param(1, 0.3f, 125));
  EXPECT_FLOAT_EQ(a->getParameter(a, 1), 0.3f);
  a->setParameter(a, 1, 0.2f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 1), 0.3f);
  EXPECT_TRUE(editor.set_param_and_notify(1, 0.8f, EDITOR));

  // Letting go frees the parameter at once; a release by another source does not.
  ASSERT_TRUE(editor.lock_param(4, EDITOR));
  editor.unlock_param(4, EDITOR + 1);
  a->setParameter(a, 4, 0.1f);
  EXPECT_NE(a->getParameter(a, 4), 0.1f);
  editor.unlock_param(4, EDITOR);
  a->setParameter(a, 4, 0.1f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 4), 0.1f);
  // An index outside the parameters is refused on every command.
  EXPECT_FALSE(editor.lock_param(8, EDITOR));
  EXPECT_FALSE(editor.can_change_param(-1, EDITOR));
  EXPECT_FALSE(editor.set_param_and_notify(8, 0.5f, EDITOR));
}

TEST_F(CommandRoad, HostProgramSelectionTakesEffectDuringADrag) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  AEffect* a = e.effect();
  mppi::HostGuiInterface& editor = e.editor_host();
  ASSERT_TRUE(editor.lock_param(0, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(0, 0.9f, EDITOR));
  // A higher code than the program's (200) keeps parameter 5 from the editor's view.
  ASSERT_TRUE(editor.lock_param(5, 250));
  e.gui->_shown.clear();
  e.fx->clear_log();

  e.fx->dispatch(effSetProgram, 0, 1);
  const mppi::ProgramSlot& prog = e.plugin->use_bank().use_program(1);
  for (int index = 0; index < 8; ++index) EXPECT_FLOAT_EQ(a->getParameter(a, index), prog[index]) << index;
  std::vector<int> shown;
  for (const auto& item : e.gui->_shown) {
    EXPECT_EQ(item.source, 200);
    shown.push_back(item.index);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
  // The host is not told of the values, and each parameter is free again at once.
  EXPECT_EQ(e.fx->log().edits(), "");
  a->setParameter(a, 0, 0.33f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 0), 0.33f);
}

TEST_F(CommandRoad, ProgramFromTheEditorIsRecordedAsAutomation) {
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  AEffect* a = e.effect();
  mppi::HostGuiInterface& editor = e.editor_host();
  e.gui->_shown.clear();
  e.fx->clear_log();

  mppi::ProgramSlot prog = e.plugin->use_bank().use_program(2);
  prog.set_name("From the editor");
  editor.apply_program(prog, EDITOR);
  const vsthost::HostLog log = e.fx->log();
  ASSERT_EQ(log.automate_arr.size(), 8u);
  for (int index = 0; index < 8; ++index) {
    EXPECT_EQ(log.automate_arr[index].first, index);
    EXPECT_FLOAT_EQ(log.automate_arr[index].second, prog[index]);
  }
  EXPECT_TRUE(log.begin_edit_arr.empty());
  EXPECT_EQ(e.gui->_shown.size(), 8u);
  EXPECT_EQ(e.fx->get_text(effGetProgramName), "From the editor");
  // The editor holds the values: the host waits for the hold.
  a->setParameter(a, 3, 0.01f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 3), prog[3]);

  // A program of three values: the DSP takes it, only three are reported.
  mppi::ProgramSlot short_prog;
  short_prog.set_nbr_param(3);
  for (int index = 0; index < 3; ++index) short_prog[index] = 0.05f * float(index + 1);
  e.gui->_shown.clear();
  e.fx->clear_log();
  editor.apply_program(short_prog, EDITOR);
  EXPECT_EQ(e.gui->_shown.size(), 3u);
  EXPECT_EQ(e.fx->log().automate_arr.size(), 3u);
  EXPECT_FLOAT_EQ(a->getParameter(a, 2), 0.15f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 7), prog[7]);
}

// Two steps of a drag: one begin, two automations, and one end from the
// background thread once the editor lets go. The stand-in's clock stands
// still, so that the hold can run out only when the test moves it: the first
// end can come from the let-go alone.
TEST_F(CommandRoad, EditorGestureIsFramedForTheHost) {
  HeldClock held_clock;
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  mppi::HostGuiInterface& editor = e.editor_host();
  e.fx->clear_log();
  ASSERT_TRUE(editor.lock_param(4, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(4, 0.1f, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(4, 0.2f, EDITOR));
  EXPECT_EQ(e.fx->log().edits(), "B4 A4 A4");
  // While the editor drags, the gesture stays open.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(e.fx->log().edits(), "B4 A4 A4");

  editor.unlock_param(4, EDITOR);
  ASSERT_TRUE(e.fx->wait_for([](const vsthost::HostLog& log) { return !log.end_edit_arr.empty(); },
                             testsupport::hang_seconds_left()));
  const vsthost::HostLog log = e.fx->log();
  EXPECT_EQ(log.edits(), "B4 A4 A4 E4");
  EXPECT_NE(log.end_edit_thread_arr[0], std::this_thread::get_id());

  // Steps without a lock: the gesture ends once the hold has run out. The
  // thread may still be on its way out of the first end when the step of 4
  // comes, and then sends that step itself: each parameter's calls keep
  // their order, the two parameters' need not.
  e.fx->clear_log();
  ASSERT_TRUE(editor.set_param_and_notify(4, 0.3f, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(6, 0.3f, EDITOR));
  EXPECT_EQ(edits_of(e.fx->log(), 6), "B6 A6");
  win32test::advance_clock_ms(600);
  ASSERT_TRUE(e.fx->wait_for([](const vsthost::HostLog& log) { return log.end_edit_arr.size() == 2; },
                             testsupport::hang_seconds_left()));
  EXPECT_EQ(edits_of(e.fx->log(), 4), "B4 A4 E4");
  EXPECT_EQ(edits_of(e.fx->log(), 6), "B6 A6 E6");
}

// A step that comes from another thread while the host is still inside the
// end of the parameter's last gesture (the host holds that end until the
// step has returned): the host hears the step after the end, in a gesture of
// its own, whichever side sent the end.
TEST_F(CommandRoad, StepDuringAnEndIsFramedAfterIt) {
  struct Case {
    const char* name;
    bool close_flag;  // the editor closes (end_gestures) instead of letting go
  };
  const Case case_arr[] = {{"let go, the background task ends", false}, {"the editor closes", true}};
  for (const Case& c : case_arr) {
    SCOPED_TRACE(c.name);
    HeldClock held_clock;
    Effect e = open_effect();
    ASSERT_TRUE(e.fx);
    mppi::HostGuiInterface& editor = e.editor_host();
    ASSERT_TRUE(editor.lock_param(4, EDITOR));
    ASSERT_TRUE(editor.set_param_and_notify(4, 0.1f, EDITOR));

    bool held_flag = false;  // written on the ending thread, read after the end
    std::string seen_in_end;
    e.fx->set_edit_hook([&](VstInt32 opcode, VstInt32 index) {
      if (opcode != audioMasterEndEdit || index != 4 || held_flag) return;
      held_flag = true;
      std::thread([&] { editor.set_param_and_notify(4, 0.3f, EDITOR); }).join();
      seen_in_end = e.fx->log().edits();
    });
    e.fx->clear_log();
    if (c.close_flag) {
      e.plugin->end_gestures();
      editor.unlock_param(4, EDITOR);
    } else {
      editor.unlock_param(4, EDITOR);
    }
    ASSERT_TRUE(e.fx->wait_for([](const vsthost::HostLog& log) { return !log.automate_arr.empty(); },
                               testsupport::hang_seconds_left()));
    e.fx->set_edit_hook(nullptr);
    EXPECT_EQ(seen_in_end, "E4");
    const vsthost::HostLog log = e.fx->log();
    ASSERT_EQ(log.edits(), "E4 B4 A4");
    EXPECT_FLOAT_EQ(log.automate_arr[0].second, 0.3f);
    // The new gesture ends as any other, once the hold has run out.
    win32test::advance_clock_ms(600);
    ASSERT_TRUE(e.fx->wait_for([](const vsthost::HostLog& log) { return log.end_edit_arr.size() == 2; },
                               testsupport::hang_seconds_left()));
    EXPECT_EQ(e.fx->log().edits(), "E4 B4 A4 E4");
  }
}

// With "hide_parameters" the host sees no parameter and hears nothing, while
// the road still changes the DSP.
TEST_F(CommandRoad, HiddenParametersReachNoHost) {
  param_test::setup().info_num["hide_parameters"] = 1.0;
  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  EXPECT_EQ(e.effect()->numParams, 0);
  e.fx->clear_log();
  EXPECT_TRUE(e.editor_host().set_param_and_notify(3, 0.4f, EDITOR));
  EXPECT_FLOAT_EQ(e.dsp->use_param(3).get_nrm_val(), 0.4f);
  EXPECT_TRUE(e.dsp_host().notify_host_param(3, 0.4f, EDITOR));
  EXPECT_EQ(e.fx->log().edits(), "");
}

// Ableton Live (vendor and product as whole texts, case ignored) ends the
// gestures from its idle call; every other host from the background thread.
TEST_F(CommandRoad, AbletonLiveEndsGesturesFromItsIdleCall) {
  struct Host {
    const char* vendor;
    const char* product;
    bool live;
  };
  const Host host_arr[] = {
      {"Ableton", "Live", true},      {"ABLETON", "live", true},    {"Ableton", "Live 11", false},
      {"Ableton AG", "Live", false},  {"Bitwig", "Live", false},    {"Ableton", "", false},
  };
  for (const Host& host : host_arr) {
    vsthost::HostConfig config;
    config.vendor = host.vendor;
    config.product = host.product;
    Effect e = open_effect(config);
    ASSERT_TRUE(e.fx);
    EXPECT_EQ(e.plugin->is_gesture_on_thread(), !host.live) << host.vendor << " / " << host.product;
    EXPECT_EQ(e.fx->idle(), 1);
  }

  vsthost::HostConfig config;
  config.vendor = "ABLETON";
  config.product = "live";
  Effect e = open_effect(config);
  ASSERT_TRUE(e.fx);
  mppi::HostGuiInterface& editor = e.editor_host();
  e.fx->clear_log();
  ASSERT_TRUE(editor.lock_param(2, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(2, 0.6f, EDITOR));
  editor.unlock_param(2, EDITOR);
  // The thread leaves them to the idle call.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(e.fx->log().edits(), "B2 A2");
  EXPECT_EQ(e.fx->idle(), 1);
  const vsthost::HostLog log = e.fx->log();
  EXPECT_EQ(log.edits(), "B2 A2 E2");
  ASSERT_EQ(log.end_edit_thread_arr.size(), 1u);
  EXPECT_EQ(log.end_edit_thread_arr[0], std::this_thread::get_id());
}

// A settings file whose parameter order is bad (a repeated index) is
// completed, and every road uses it: names, host changes, gestures.
TEST_F(CommandRoad, BadParameterOrderIsCompletedAndUsedEverywhere) {
  const std::string file = win32test::world_folder() + "/order_cfg.txt";
  std::ofstream(file) << "Stub_config_section =\n{\n   version = 1.60\n"
                         "   parameter_reorder_map = { 1_P1 1_again 0_P0 }\n}\n";
  sys::PersistentKeyList list("Tarvel/Stub/Autoload", true);
  ASSERT_EQ(list.set_value("LatestConfigFile", file), 0);
  ASSERT_EQ(list.set_value("LatestConfigAutoload", "1"), 0);

  Effect e = open_effect();
  ASSERT_TRUE(e.fx);
  // Host 0 -> P1, host 1 -> the free P2, host 2 -> P0, the rest in place.
  const char* names[] = {"P1", "P2", "P0", "P3", "P4", "P5", "P6", "P7"};
  for (int host = 0; host < 8; ++host) EXPECT_EQ(e.fx->param_name(host), names[host]) << host;
  AEffect* a = e.effect();
  a->setParameter(a, 2, 0.6f);
  EXPECT_FLOAT_EQ(e.dsp->use_param(0).get_nrm_val(), 0.6f);
  EXPECT_FLOAT_EQ(a->getParameter(a, 2), 0.6f);

  e.fx->clear_log();
  mppi::HostGuiInterface& editor = e.editor_host();
  ASSERT_TRUE(editor.lock_param(0, EDITOR));
  ASSERT_TRUE(editor.set_param_and_notify(0, 0.4f, EDITOR));
  editor.unlock_param(0, EDITOR);
  ASSERT_TRUE(e.fx->wait_for([](const vsthost::HostLog& log) { return !log.end_edit_arr.empty(); },
                             testsupport::hang_seconds_left()));
  EXPECT_EQ(e.fx->log().edits(), "B2 A2 E2");
}

}  // namespace
