// The MIDI manager through the effect: bound controllers, RPNs and NRPNs move
// parameters with the MIDI source priority, learning binds the waiting
// parameter, parameter changes go back as controller feedback to the host,
// and the bindings live in the settings key "midi".
#include <gtest/gtest.h>

#include <cmath>

#include "basic/ConfKeyData.h"
#include "basic/ConfKeyFactory.h"
#include "basic/ConfKeyMulti.h"
#include "fresh_world.h"
#include "midi_fixture.h"
#include "mppi/SettingMgr.h"
#include "sys/PersistentKeyList.h"

namespace {

using midi_test::Effect;
using Msg = std::array<int, 3>;

// kEditorSource is the source id passed to set_param_and_notify. kHalf is a 14-bit value over its
// maximum: data MSB 64 and LSB 0 make 64·128 = 8192, and 8192/16383 is just above 0.5.
constexpr int kEditorSource = 300;
constexpr float kHalf = 8192.0f / 16383.0f;

// Codes put the parameter-select controller (99 for NRPN, 101 for RPN, none for a plain CC) above
// bit 16 and the number below, e.g. nrpn(5) = 99·65536 + 5 = 6488069.
int nrpn(int number) { return (99 << 16) + number; }
int rpn(int number) { return (101 << 16) + number; }
int cc(int number) { return number << 16; }

// The binding options and the settings live in the registry: each case
// starts from an empty one.
class MidiBinding : public FreshWorld {};
class MidiLearning : public FreshWorld {};
class MidiSettings : public FreshWorld {};

// MidiStubDsp::init resets the bindings, so parameter i starts bound to NRPN i and CC 7 is bound
// to nothing.
TEST_F(MidiBinding, ParameterIAnswersNrpnIWithTheMidiPriority) {
  Effect fx;
  ASSERT_TRUE(fx.ok());
  const float before = fx.param(5);
  fx.send({{0xB0, 7, 100}});  // not bound
  EXPECT_EQ(fx.param(5), before);
  // Selecting NRPN 5 with CC 99/98 and sending data MSB 64 gives 64·128 = 8192, so kHalf is
  // applied as soon as the MSB arrives.
  fx.send({{0xB0, 99, 0}, {0xB0, 98, 5}, {0xB0, 6, 64}});
  EXPECT_FLOAT_EQ(fx.param(5), kHalf);
  // An LSB of 0 leaves the value unchanged.
  fx.send({{0xB0, 38, 0}});
  EXPECT_FLOAT_EQ(fx.param(5), kHalf);
  // The host (100) may not override a MIDI change (125) at once.
  fx.effect()->setParameter(fx.effect(), 5, 0.1f);
  EXPECT_FLOAT_EQ(fx.param(5), kHalf);
  // Full scale on another channel: bindings hold for every channel.
  fx.send({{0xBF, 99, 0}, {0xBF, 98, 2}, {0xBF, 6, 127}, {0xBF, 38, 127}});
  EXPECT_FLOAT_EQ(fx.param(2), 1.0f);
}

TEST_F(MidiBinding, ControllersRpnsAndPitchBendDriveTheirParameters) {
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  // Binding with controller 74 as a plain CC, a value of 127 becomes the MSB: 127·128 = 16256.
  mgr.bind_ctrl(1, 74, 0);
  mgr.bind_ctrl(3, 101, 0);
  fx.send({{0xB0, 74, 127}});
  EXPECT_FLOAT_EQ(fx.param(1), 16256.0f / 16383.0f);
  // Controller 101 binds RPN 0, selected by CC 101 = 0 and CC 100 = 0; data 12 gives 12·128 =
  // 1536.
  fx.send({{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 12}});
  EXPECT_FLOAT_EQ(fx.param(3), 1536.0f / 16383.0f);
  // The receiver heard the decoded messages too, pitch bend in the new range.
  fx.dsp().take();
  // With RPN 0 set to 12 on channel 1 above, the lowest bend value on that channel is reported as
  // -12.
  fx.send({{0xE1, 0, 0}});
  EXPECT_EQ(fx.dsp().take(), std::vector<std::string>{"bend 1 -12"});
  // A binding beyond the DSP's parameters goes to its extra entry.
  mgr.bind(12, cc(20));
  fx.send({{0xB0, 20, 127}});
  ASSERT_EQ(fx.dsp()._extra_arr.size(), 1u);
  EXPECT_EQ(fx.dsp()._extra_arr[0].first, 12);
}

TEST_F(MidiBinding, ACodeAndAParameterHaveOneBindingEach) {
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  // Binding moves the code: parameter 1 loses NRPN 1, and parameter 3 drops its own NRPN 3.
  mgr.bind(3, nrpn(1));  // parameter 1's code
  int code = 0;
  EXPECT_FALSE(mgr.find_param_binding(1, code));
  ASSERT_TRUE(mgr.find_param_binding(3, code));
  EXPECT_EQ(code, nrpn(1));
  mgr.bind(3, cc(7));
  // From eight defaults, parameters 1 and 3 lost theirs and CC 7 was added, which leaves 7.
  EXPECT_EQ(mgr.get_bindings().size(), 7u);  // NRPN 1 and NRPN 3 bind nothing now
  mgr.unbind_param(3);
  EXPECT_FALSE(mgr.is_param_bound(3));
  // reset_bindings restores one NRPN per parameter.
  mgr.reset_bindings();
  for (int param = 0; param < 8; ++param) {
    ASSERT_TRUE(mgr.find_param_binding(param, code));
    EXPECT_EQ(code, nrpn(param));
  }
  EXPECT_EQ(mppi::MidiMgr::get_ctrl_caption(cc(74)), "CC 74");
  EXPECT_EQ(mppi::MidiMgr::get_ctrl_caption(rpn(0)), "RPN 0");
  EXPECT_EQ(mppi::MidiMgr::get_ctrl_caption(nrpn(300)), "NRPN 300");
}

TEST_F(MidiLearning, OneControllerPerRequestInMode0) {
  // The setting is written before the effect is built, because the manager loads the autobind
  // options during init.
  sys::PersistentKeyList("Tarvel", true).set_value("Autobind Mode", "0");
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  ASSERT_EQ(mgr.use_autobind_settings().get_autobind_mode(), 0);
  mgr.set_autobind_target(2);
  fx.send({{0xB0, 74, 64}});
  EXPECT_FLOAT_EQ(fx.param(2), 8192.0f / 16383.0f);  // applied at once
  // Mode 0 clears the target after the first controller.
  EXPECT_EQ(mgr.get_autobind_target(), -1);
  int param = -1;
  int code = 0;
  ASSERT_TRUE(mgr.get_last_autobind(param, code));
  EXPECT_EQ(param, 2);
  EXPECT_EQ(code, cc(74));
  ASSERT_TRUE(mgr.find_param_binding(2, code));
  EXPECT_EQ(code, cc(74));
  // Its NRPN binding is gone; the next controller binds nothing.
  fx.send({{0xB0, 75, 1}});
  mgr.clear_last_autobind();
  EXPECT_FALSE(mgr.get_last_autobind(param, code));
  // Seven defaults plus CC 74: NRPN 2 was replaced, and CC 75 came after the target was cleared.
  EXPECT_EQ(mgr.get_bindings().size(), 8u);
  for (const auto& entry : mgr.get_bindings()) {
    EXPECT_NE(entry.first, nrpn(2));
    EXPECT_NE(entry.first, cc(75));
  }
}

TEST_F(MidiLearning, TheTargetStaysInMode1) {
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  // Without a stored setting, the mode is 1.
  ASSERT_EQ(mgr.use_autobind_settings().get_autobind_mode(), 1);
  mgr.set_autobind_target(2);
  // The target stays, so each controller rebinds it and the last one wins: CC 75 at 127 gives
  // 16256/16383.
  fx.send({{0xB0, 74, 10}, {0xB0, 75, 127}});
  EXPECT_EQ(mgr.get_autobind_target(), 2);
  int code = 0;
  ASSERT_TRUE(mgr.find_param_binding(2, code));
  EXPECT_EQ(code, cc(75));
  EXPECT_FLOAT_EQ(fx.param(2), 16256.0f / 16383.0f);
  mgr.clear_autobind_target();
  const float now = fx.param(2);
  // CC 74 lost its binding when CC 75 replaced it.
  fx.send({{0xB0, 74, 64}});  // unbound again
  EXPECT_EQ(fx.param(2), now);
  // The learned binding is part of what the settings save.
  basic::ConfKeyMulti section("Stub_config_section");
  ASSERT_EQ(mgr.save(section), 0);
  EXPECT_EQ(section.get_data_string("midi/control_map/id_2"), "cc_75");
}

// ---- Feedback ----

class MidiFeedback : public FreshWorld {
 protected:
  // Selects the host output, then runs one block and empties the log so each test starts with no
  // MIDI out.
  void SetUp() override {
    ASSERT_TRUE(_fx.ok());
    ASSERT_EQ(_fx.selector().select_out_port_by_name("VST MIDI Out interface"), 0);
    _fx.block();
    _fx.take_midi_out();
  }
  Effect _fx;
};

TEST_F(MidiFeedback, AChangeSendsTheBoundControllerAtTheNextBlock) {
  mppi::MidiMgr& mgr = _fx.mgr();
  mgr.bind_ctrl(1, 7, 0);
  mgr.bind_ctrl(3, 74, 0);
  mppi::Vst2Plugin& plugin = _fx.plugin();
  ASSERT_TRUE(plugin.set_param_and_notify(1, 0.5f, kEditorSource));
  ASSERT_TRUE(plugin.set_param_and_notify(3, 0.5f, kEditorSource));
  ASSERT_TRUE(plugin.set_param_and_notify(5, 0.5f, kEditorSource));
  EXPECT_TRUE(_fx.take_midi_out().empty());  // queued until the next block
  _fx.block();
  using List = std::vector<std::array<int, 3>>;
  // 0.5 becomes MSB 64 and LSB 0. CC 7 is followed by its LSB controller 39, while CC 74 goes out
  // alone, and NRPN 5 takes four messages.
  const List expected = {{0xB0, 7, 64}, {0xB0, 39, 0}, {0xB0, 74, 64},
                         {0xB0, 99, 0}, {0xB0, 98, 5}, {0xB0, 6, 64}, {0xB0, 38, 0}};
  EXPECT_EQ(_fx.take_midi_out(), std::vector<List>{expected});
  _fx.block();
  // Feedback is sent once; a block with nothing queued hands nothing over.
  EXPECT_TRUE(_fx.take_midi_out().empty());
  // Unbound: nothing is sent; a value outside 0..1 stays a MIDI value.
  mgr.unbind_param(5);
  // Parameter 5 now has no binding, so -2 is returned and nothing is queued.
  EXPECT_EQ(mgr.send_feedback(0, 5, 0.5f), -2);
  EXPECT_EQ(mgr.send_feedback(0, 1, 7.0f), 0);
  _fx.block();
  // 7.0 goes out as 127 for both the MSB and the LSB.
  EXPECT_EQ(_fx.take_midi_out(), (std::vector<List>{{{0xB0, 7, 127}, {0xB0, 39, 127}}}));
}

TEST_F(MidiFeedback, AHostProgramChangeEchoesEveryBoundValue) {
  // After a program change, every parameter bound to an NRPN is echoed with four messages: 8·4 =
  // 32 in all.
  _fx.fx().dispatch(effSetProgram, 0, 3);
  _fx.block();
  const auto list_arr = _fx.take_midi_out();
  ASSERT_EQ(list_arr.size(), 1u);
  EXPECT_EQ(list_arr[0].size(), 8u * 4u);
  // Entry 1 is CC 98 of parameter 0, and entry 29 = 7·4 + 1 is CC 98 of parameter 7.
  EXPECT_EQ(list_arr[0][1], (std::array<int, 3>{0xB0, 98, 0}));
  EXPECT_EQ(list_arr[0][29], (std::array<int, 3>{0xB0, 98, 7}));
}

TEST_F(MidiFeedback, AtMost1024EventsABlockInAlternatingBuffers) {
  mppi::Vst2MidiOut& out = _fx.vst_comp().use_midi_out();
  const int first = out.get_cur_buf();
  // Every one of the 1024 sends fits and returns 1; the 1025th returns 0 and is lost.
  for (int index = 0; index < 1024; ++index) ASSERT_EQ(out.send(0xB0, 7, index & 127, 0), 1);
  EXPECT_EQ(out.send(0xB0, 8, 0, 0), 0);
  _fx.block();
  const auto list_arr = _fx.take_midi_out();
  ASSERT_EQ(list_arr.size(), 1u);
  ASSERT_EQ(list_arr[0].size(), 1024u);
  for (int index = 0; index < 1024; ++index) EXPECT_EQ(list_arr[0][size_t(index)][2], index & 127);
  // A block with queued events switches to the other buffer.
  EXPECT_EQ(out.get_cur_buf(), 1 - first);
  _fx.block();  // nothing queued: no switch
  EXPECT_EQ(out.get_cur_buf(), 1 - first);
  EXPECT_EQ(out.send(0xB0, 9, 1, 0), 1);
  _fx.block();
  // The one event sent switches the buffer back.
  EXPECT_EQ(out.get_cur_buf(), first);
  EXPECT_EQ(_fx.take_midi_out().size(), 1u);
  // Deselected: nothing reaches the host.
  ASSERT_EQ(_fx.selector().select_out_port(-1), 0);
  // Without an output, -1 is returned and nothing is queued.
  EXPECT_EQ(_fx.mgr().send_feedback(0, 0, 0.5f), -1);  // no output: nothing was sent
  _fx.block();
  EXPECT_TRUE(_fx.take_midi_out().empty());
}

// ---- Settings ----

std::string saved_text(Effect& fx) {
  // Saves the manager into a fresh section and returns it as text, so tests can search for the
  // header comment.
  basic::ConfKeyMulti section("Stub_config_section");
  EXPECT_EQ(fx.mgr().save(section), 0);
  std::string text;
  section.write_to_string(text);
  return text;
}

TEST_F(MidiSettings, TheControlMapNamesEachParameter) {
  Effect fx;
  ASSERT_TRUE(fx.ok());
  const std::string text = saved_text(fx);
  EXPECT_NE(text.find("control_map"), std::string::npos) << text;
  EXPECT_NE(text.find("// Bind param with cc_, rpn_ or nrpn_ as prefix + CC/(N)RPN #."), std::string::npos) << text;
  basic::ConfKeyMulti section("Stub_config_section");
  ASSERT_EQ(fx.mgr().save(section), 0);
  const auto& map_key = static_cast<const basic::ConfKeyMulti&>(section.use_key("midi/control_map"));
  // Each entry is named id_<index>, holds nrpn_<index> and carries a comment of the form P<index>.
  ASSERT_EQ(map_key.get_nbr_keys(), 8);
  for (int param = 0; param < 8; ++param) {
    const basic::ConfKeyInterface& key = map_key.use_key_at(param);
    EXPECT_EQ(key.use_name(), "id_" + std::to_string(param));
    EXPECT_EQ(map_key.get_data_string(key.use_name()), "nrpn_" + std::to_string(param));
    EXPECT_EQ(key.use_comment(), "P" + std::to_string(param));
  }
  EXPECT_EQ(section.get_data_string("midi/port_in/name"), "VST MIDI In interface");
  EXPECT_EQ(section.get_data_string("midi/port_out/name"), "none");
  // The order of the entries: the map, then the ports.
  const auto& midi_key = static_cast<const basic::ConfKeyMulti&>(section.use_key("midi"));
  // The midi key holds control_map, port_in and port_out, in that order.
  ASSERT_EQ(midi_key.get_nbr_keys(), 3);
  EXPECT_EQ(midi_key.use_key_at(1).use_name(), "port_in");
}

TEST_F(MidiSettings, SavedBindingsComeBackAndBadEntriesAreSkipped) {
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  mgr.bind_ctrl(0, 74, 0);
  mgr.bind_ctrl(1, 101, 0);
  mgr.bind(12, nrpn(300));
  basic::ConfKeyMulti section("Stub_config_section");
  ASSERT_EQ(mgr.save(section), 0);
  EXPECT_EQ(section.get_data_string("midi/control_map/id_12"), "nrpn_300");
  // Entry 8 is parameter 12, which has no comment.
  EXPECT_EQ(static_cast<const basic::ConfKeyMulti&>(section.use_key("midi/control_map")).use_key_at(8).use_comment(),
            "");

  Effect other;
  ASSERT_TRUE(other.ok());
  // Loading the saved section into a second effect gives the same binding map.
  ASSERT_EQ(other.mgr().load(section), 0);
  EXPECT_EQ(other.mgr().get_bindings(), mgr.get_bindings());

  // Names and values read without regard to case; what does not parse is skipped.
  basic::ConfKeyMulti hand("Stub_config_section");
  // ID_3 with CC_74 binds despite the case and takes CC 74 away from parameter 0.
  hand.set_data_string("midi/control_map/ID_3", "CC_74");
  // A non-numeric or negative id, the unknown prefix pc_ and an empty number are skipped, so those
  // parameters keep their NRPNs; "Nrpn_ 9" still parses as NRPN 9.
  hand.set_data_string("midi/control_map/id_x", "cc_1");
  hand.set_data_string("midi/control_map/id_-1", "cc_2");
  hand.set_data_string("midi/control_map/id_4", "pc_1");
  hand.set_data_string("midi/control_map/id_5", "rpn_");
  hand.set_data_string("midi/control_map/id_6", "Nrpn_ 9");
  ASSERT_EQ(other.mgr().load(hand), 0);
  int code = 0;
  ASSERT_TRUE(other.mgr().find_param_binding(3, code));
  EXPECT_EQ(code, cc(74));
  EXPECT_FALSE(other.mgr().find_param_binding(0, code) && code == cc(74));  // moved to 3
  ASSERT_TRUE(other.mgr().find_param_binding(4, code));
  EXPECT_EQ(code, nrpn(4));  // unchanged
  ASSERT_TRUE(other.mgr().find_param_binding(5, code));
  EXPECT_EQ(code, nrpn(5));
  ASSERT_TRUE(other.mgr().find_param_binding(6, code));
  EXPECT_EQ(code, nrpn(9));
  // Without "midi" nothing changes; a data key "midi" does not count.
  const auto before = other.mgr().get_bindings();
  basic::ConfKeyMulti empty("Stub_config_section");
  // A data key named "midi" is not a section, so loading it leaves the bindings untouched.
  empty.set_key(basic::ConfKeyData("midi", "x"));
  ASSERT_EQ(other.mgr().load(empty), 0);
  EXPECT_EQ(other.mgr().get_bindings(), before);
}

TEST_F(MidiSettings, TheSettingsFileCarriesBindingsAndPorts) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys"}, {"Synth"}));
  const std::string path = win32test::world_folder() + "/midi cfg.txt";
  {
    Effect fx;
    ASSERT_TRUE(fx.ok());
    fx.mgr().bind_ctrl(2, 74, 0);
    ASSERT_EQ(fx.selector().select_in_port_by_name("Keys"), 0);
    ASSERT_EQ(fx.selector().select_out_port_by_name("VST MIDI Out interface"), 0);
    // The settings manager writes the bindings and both port names to the file, whose path
    // contains a space.
    ASSERT_EQ(fx.dsp().use_setting_mgr().save(path), 0);
  }
  Effect fx;
  ASSERT_TRUE(fx.ok());
  ASSERT_EQ(fx.dsp().use_setting_mgr().load(path), 0);
  int code = 0;
  ASSERT_TRUE(fx.mgr().find_param_binding(2, code));
  EXPECT_EQ(code, cc(74));
  // The ports come back by name: "Keys" is input 1 and the host output is 0.
  EXPECT_EQ(fx.selector().get_in_port(), 1);
  EXPECT_EQ(fx.selector().get_out_port(), 0);
  ASSERT_TRUE(win32test::midi_inject("Keys", 0x404AB0));
  fx.block();
  // CC 74 with value 64 arrives through the restored input at the block and gives 8192/16383.
  EXPECT_FLOAT_EQ(fx.param(2), 8192.0f / 16383.0f);
}

}  // namespace
