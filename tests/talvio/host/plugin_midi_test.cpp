// MIDI through the built plug-in: host events move the parameters bound to
// them, the settings file binds controllers and picks the ports, a virtual
// input port reaches the parameters at the next block, bound parameters are
// echoed to the host, and the binding options come from the registry.
#include <gtest/gtest.h>

#include <fstream>

#include "VstHost.h"
#include "sys/PersistentKeyList.h"
#include "win32_testing.h"
#include "win32_testing_midi.h"
#include "fresh_world.h"
#include "plugin_suite.h"

namespace {

constexpr int kBlock = 64;
using Msg = std::array<int, 3>;

class PluginMidi : public PluginSuiteOn<FreshWorld> {
 protected:
  static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }

  static std::unique_ptr<vsthost::HostedEffect> create() {
    auto fx = vsthost::HostedEffect::create(entry(), vsthost::HostConfig());
    if (fx) fx->start(44100.0f, kBlock);
    return fx;
  }

  static void block(vsthost::HostedEffect& fx) {
    std::vector<std::vector<float>> in(2, std::vector<float>(kBlock, 0.0f));
    std::vector<std::vector<float>> out;
    fx.process(in, out);
  }

  static float param(vsthost::HostedEffect& fx, int index) { return fx.effect()->getParameter(fx.effect(), index); }

  // A settings file that the plug-in loads at its set-up.
  static void autoload(const std::string& midi_body) {
    const std::string path = win32test::world_folder() + "/midi_cfg.txt";
    std::ofstream(path) << "Velbrin_config_section =\r\n{\r\n   version = 1.60\r\n   midi =\r\n   {\r\n" << midi_body
                        << "   }\r\n}\r\n";
    sys::PersistentKeyList list("Tarvel/Velbrin/Autoload", true);
    ASSERT_EQ(list.set_value("LatestConfigFile", path), 0);
    ASSERT_EQ(list.set_value("LatestConfigAutoload", "1"), 0);
  }

  // What the plug-in sent the host, one list a hand-over.
  static std::vector<std::vector<Msg>> take_midi_out(vsthost::HostedEffect& fx) {
    std::vector<std::vector<Msg>> out;
    for (const std::vector<VstMidiEvent>& event_arr : fx.log().midi_out_arr) {
      out.emplace_back();
      for (const VstMidiEvent& event : event_arr) {
        out.back().push_back({uint8_t(event.midiData[0]), uint8_t(event.midiData[1]), uint8_t(event.midiData[2])});
      }
    }
    fx.clear_log();
    return out;
  }

};

TEST_F(PluginMidi, HostNrpnsMoveTheirParameters) {
  auto fx = create();
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
  std::vector<float> before;
  for (int index = 0; index < 8; ++index) before.push_back(param(*fx, index));
  EXPECT_EQ(fx->send_midi({{0xB0, 7, 127}, {0xB0, 74, 3}, {0xE0, 0, 0}, {0x90, 60, 100}}), 1);  // bound to nothing
  for (int index = 0; index < 8; ++index) EXPECT_EQ(param(*fx, index), before[size_t(index)]);

  // Parameter i answers NRPN i, on any channel.
  fx->send_midi({{0xB0, 99, 0}, {0xB0, 98, 3}, {0xB0, 6, 127}, {0xB0, 38, 127}});
  EXPECT_EQ(param(*fx, 3), 1.0f);
  fx->send_midi({{0xB9, 99, 0}, {0xB9, 98, 7}, {0xB9, 6, 64}, {0xB9, 38, 0}});
  EXPECT_FLOAT_EQ(param(*fx, 7), 8192.0f / 16383.0f);
  // The host's automation (100) does not override a MIDI change (125) at once.
  fx->effect()->setParameter(fx->effect(), 3, 0.25f);
  EXPECT_EQ(param(*fx, 3), 1.0f);
  EXPECT_EQ(fx->get_text(effGetParamDisplay, 7).empty(), false);
}

TEST_F(PluginMidi, TheOlderNrpnOrderComesFromTheRegistry) {
  sys::PersistentKeyList("Tarvel/Velbrin", true).set_value("NRPN Compatibility", "0");
  auto fx = create();
  ASSERT_TRUE(fx);
  // 98 carries the high seven bits now: this is NRPN 4, not 512.
  fx->send_midi({{0xB0, 98, 0}, {0xB0, 99, 4}, {0xB0, 6, 127}, {0xB0, 38, 127}});
  EXPECT_EQ(param(*fx, 4), 1.0f);
  std::string mode;
  ASSERT_EQ(sys::PersistentKeyList("Tarvel", false).get_value("Autobind Mode", mode), 0);
  EXPECT_EQ(mode, "1");
}

TEST_F(PluginMidi, TheSettingsFileBindsControllersAndPicksThePorts) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys"}, {"Synth"}));
  autoload(
      "      control_map =\r\n      {\r\n         id_1 = rpn_0\r\n         id_3 = cc_74\r\n      }\r\n"
      "      port_in =\r\n      {\r\n         name = Keys\r\n      }\r\n"
      "      port_out =\r\n      {\r\n         name = \"VST MIDI Out interface\"\r\n      }\r\n");
  auto fx = create();
  ASSERT_TRUE(fx);
  block(*fx);
  take_midi_out(*fx);

  // The port's messages wait in the ring until the next block.
  ASSERT_TRUE(win32test::midi_inject("Keys", 0x7F4AB0));
  EXPECT_NE(param(*fx, 3), 16256.0f / 16383.0f);
  block(*fx);
  EXPECT_FLOAT_EQ(param(*fx, 3), 16256.0f / 16383.0f);
  for (uint32_t msg : {0x0065B1u, 0x0064B1u, 0x4006B1u}) ASSERT_TRUE(win32test::midi_inject("Keys", msg));
  block(*fx);
  EXPECT_FLOAT_EQ(param(*fx, 1), 8192.0f / 16383.0f);
  // The host's events are not the input now.
  fx->send_midi({{0xB0, 74, 0}});
  EXPECT_FLOAT_EQ(param(*fx, 3), 16256.0f / 16383.0f);

  // A program change echoes every bound value at the next block.
  fx->dispatch(effSetProgram, 0, 2);
  EXPECT_TRUE(take_midi_out(*fx).empty());
  block(*fx);
  const std::vector<std::vector<Msg>> list_arr = take_midi_out(*fx);
  ASSERT_EQ(list_arr.size(), 1u);
  ASSERT_EQ(list_arr[0].size(), 4u + 4u + 4u + 1u + 4u * 4u);
  EXPECT_EQ(list_arr[0][4], (Msg{0xB0, 101, 0}));
  EXPECT_EQ(list_arr[0][12][1], 74);
  // At most 1024 events a block.
  for (int round = 0; round < 40; ++round) fx->dispatch(effSetProgram, 0, round % 8);
  block(*fx);
  const std::vector<std::vector<Msg>> full_arr = take_midi_out(*fx);
  ASSERT_EQ(full_arr.size(), 1u);
  EXPECT_EQ(full_arr[0].size(), 1024u);
  block(*fx);
  EXPECT_TRUE(take_midi_out(*fx).empty());
}

TEST_F(PluginMidi, MidiOnTheAudioPathAllocatesNothingAndTakesNoLock) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys"}, {}));
  auto from_host = create();  // the host's events, the default input
  autoload(
      "      control_map =\r\n      {\r\n         id_3 = cc_74\r\n      }\r\n"
      "      port_in =\r\n      {\r\n         name = Keys\r\n      }\r\n"
      "      port_out =\r\n      {\r\n         name = \"VST MIDI Out interface\"\r\n      }\r\n");
  auto from_port = create();
  ASSERT_TRUE(from_port && from_host);
  ASSERT_TRUE(from_host->dispatch(effSetProgram, 0, 1) >= 0);
  std::vector<std::vector<float>> in(2, std::vector<float>(kBlock * 4, 0.0f));
  std::vector<std::vector<float>> out;
  from_port->process(in, out);  // the first block hands the factory bank over
  from_host->process(in, out);
  for (int index = 0; index < 100; ++index) ASSERT_TRUE(win32test::midi_inject("Keys", 0x4AB0 | (index & 127) << 16));
  from_port->dispatch(effSetProgram, 0, 3);  // feedback waits for the next block
  const std::vector<Msg> nrpn_3 = {{0xB0, 99, 0}, {0xB0, 98, 3}, {0xB0, 6, 99}, {0xB0, 38, 5}};
  vsthost::rt_reset();
  from_port->process(in, out);
  from_host->send_midi(nrpn_3);
  from_host->process(in, out);
  const vsthost::RtCounts counts = vsthost::rt_counts();
  EXPECT_FLOAT_EQ(param(*from_port, 3), (99 << 7) / 16383.0f);
  EXPECT_FLOAT_EQ(param(*from_host, 3), ((99 << 7) + 5) / 16383.0f);
  EXPECT_FALSE(take_midi_out(*from_port).empty());
  if (!vsthost::rt_hooks_active()) GTEST_SKIP() << "the sanitizers' runtimes own the allocation and lock functions";
  EXPECT_EQ(counts.nbr_alloc, 0);
  EXPECT_EQ(counts.nbr_lock, 0);
}

}  // namespace
