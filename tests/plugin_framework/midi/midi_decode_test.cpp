// Short messages into channel state and receiver calls, controller codes,
// channel records, the single-producer ring and the output encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "basic/LockFreeRingFifo.h"
#include "fresh_world.h"
#include "midi_fixture.h"
#include "mppi/MciMidiIn.h"
#include "mppi/RecordReader.h"
#include "sys/PersistentKeyList.h"

namespace {

using midi_test::RecordingReceiver;
using midi_test::TestInput;
using midi_test::TestOutput;
using Msg = std::array<int, 3>;

// An input attached to a manager whose receiver records; the binding options
// loaded from the (fresh) registry of this test.
class Decoding : public FreshWorld {
 protected:
  // The manager gets the recording receiver and the stub DSP, then loads the binding options for
  // "Stub" from this test's registry. Only then do the input and output attach to it. A non-zero
  // answer from start stops the test, since every later feed would go to an input that is not
  // running.
  void SetUp() override {
    _mgr.init(&_receiver, &_dsp, nullptr, nullptr);
    _mgr.load_autobind_settings("Stub");
    _input.attach(_mgr);
    ASSERT_EQ(_input.start(), 0);
    _output.attach(_mgr);
  }
  // Each message goes out as status, data 1, data 2 through the three-argument feed.
  void feed(const std::vector<Msg>& msg_arr) {
    for (const Msg& msg : msg_arr) _input.feed(msg[0], msg[1], msg[2]);
  }

  // Fields are declared before they are used by SetUp, and the manager outlives neither the input
  // nor the output that point at it.
  stub::StubDsp8 _dsp;
  RecordingReceiver _receiver;
  mppi::MidiMgr _mgr;
  TestInput _input;
  TestOutput _output;
};

// One decoding scenario: the controller-number order it runs under, the messages to feed, and the
// expected receiver log and bound controls.
struct DecodeCase {
  const char* name;
  int nrpn_compat;
  std::vector<Msg> msg_arr;
  std::vector<std::string> call_arr;        // receiver calls but channel messages
  // A plain controller's code is its number shifted left 16, and values are on the 14-bit scale:
  // 127 << 7 = 16256.
  std::vector<std::pair<int, int>> ctrl_arr;  // codes and values the input would bind
};

// Worked values: velocity is divided by 64, so 100 gives 1.5625 and 32 gives 0.5. RPN 0 with data
// 12 and 0 gives 12 << 7 = 1536, a range of 12, so bend 0,0 reports -12. NRPN 3000 is selected as
// 23 (3000 >> 7) and 56 (3000 & 127). Bend 127,127 is 16383, and (16383 - 8192) / 8192 × 2 =
// 1.99975586. The last case masks its data bytes to seven bits: 188 & 127 = 60 and 228 & 127 =
// 100.
TEST_F(Decoding, MessagesReachTheReceiverAsTheChannelStateSays) {
  // Parameter codes are the selecting controller's number shifted left 16 plus the parameter
  // number, so RPN 128 binds as kRpn + 128.
  const int kRpn = 101 << 16;
  const int kNrpn = 99 << 16;
  const DecodeCase case_arr[] = {
      {"velocity 0 is a note off", 1, {{0x90, 60, 0}}, {"note_off 0 60 0"}, {}},
      {"note on, off", 1, {{0x91, 60, 100}, {0x81, 60, 32}}, {"note_on 1 60 60 1.5625", "note_off 1 60 0.5"}, {}},
      {"sustain holds a note until it is up",
       1,
       {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 64, 0}},
       {"cc 0 64 127", "note_on 0 60 60 1.5625", "cc 0 64 0", "note_off 0 60 1"},
       {{64 << 16, 127 << 7}, {64 << 16, 0}}},
      {"sostenuto holds the notes sounding when it went down",
       1,
       {{0x90, 60, 64}, {0x90, 64, 64}, {0xB0, 66, 64}, {0x90, 67, 64}, {0x80, 60, 0}, {0x80, 64, 0}, {0x80, 67, 0},
        {0xB0, 66, 0}},
       {"note_on 0 60 60 1", "note_on 0 64 64 1", "cc 0 66 64", "note_on 0 67 67 1", "note_off 0 67 0", "cc 0 66 0",
        "note_off 0 60 1", "note_off 0 64 1"},
       {{66 << 16, 64 << 7}, {66 << 16, 0}}},
      {"sustain 63 is up, a repeated value releases nothing",
       1,
       {{0xB0, 64, 63}, {0x90, 60, 64}, {0x80, 60, 0}, {0xB0, 64, 64}, {0x90, 61, 64}, {0x80, 61, 0}, {0xB0, 64, 100}},
       {"cc 0 64 63", "note_on 0 60 60 1", "note_off 0 60 0", "cc 0 64 64", "note_on 0 61 61 1", "cc 0 64 100"},
       {{64 << 16, 63 << 7}, {64 << 16, 64 << 7}, {64 << 16, 100 << 7}}},
      {"RPN 0 sets a bend range of 12",
       1,
       {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}, {0xB0, 38, 0}, {0xE0, 0, 0}},
       {"cc 0 101 0", "cc 0 100 0", "rpn 0 0 1536", "rpn 0 0 1536", "bend 0 -12"},
       {{kRpn, 1536}, {kRpn, 1536}}},
      {"the null RPN resets the bend range to 2",
       1,
       {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}, {0xB0, 101, 127}, {0xB0, 100, 127}, {0xB0, 6, 0},
        {0xE0, 0, 0}},
       {"cc 0 101 0", "cc 0 100 0", "rpn 0 0 1536", "cc 0 101 127", "cc 0 100 127", "rpn 0 0 256", "bend 0 -2"},
       {{kRpn, 1536}, {kRpn, 256}}},
      {"an NRPN beyond the stored ones reports 0",
       1,
       {{0xB0, 99, 3000 >> 7}, {0xB0, 98, 3000 & 127}, {0xB0, 6, 5}},
       {"cc 0 99 23", "cc 0 98 56", "nrpn 0 3000 0"},
       {{kNrpn + 3000, 0}}},
      {"NRPN 5 with both data bytes",
       1,
       {{0xB3, 99, 0}, {0xB3, 98, 5}, {0xB3, 6, 64}, {0xB3, 38, 1}},
       {"cc 3 99 0", "cc 3 98 5", "nrpn 3 5 8192", "nrpn 3 5 8193"},
       {{kNrpn + 5, 8192}, {kNrpn + 5, 8193}}},
      {"older order: 98 carries the high bits",
       0,
       {{0xB0, 98, 0}, {0xB0, 99, 5}, {0xB0, 6, 1}},
       {"cc 0 98 0", "cc 0 99 5", "nrpn 0 5 128"},
       {{kNrpn + 5, 128}}},
      {"older order: 101 = 0, 100 = 1 select RPN 128",
       0,
       {{0xB0, 101, 0}, {0xB0, 100, 1}, {0xB0, 6, 3}},
       {"cc 0 101 0", "cc 0 100 1", "rpn 0 128 0"},
       {{kRpn + 128, 0}}},
      {"a plain controller scales to 14 bits", 1, {{0xB0, 7, 127}}, {"cc 0 7 127"}, {{7 << 16, 16256}}},
      {"pitch bend in the default range",
       1,
       {{0xE0, 0, 64}, {0xE0, 0, 0}, {0xE0, 127, 127}},
       {"bend 0 0", "bend 0 -2", "bend 0 1.99975586"},
       {}},
      {"program change with bank 0", 1, {{0xC2, 5, 0}}, {"program 2 5"}, {}},
      {"system messages reach nothing", 1, {{0xF8, 0, 0}, {0xF0, 1, 2}}, {}, {}},
      {"data bytes are seven bits", 1, {{0x90, 188, 228}}, {"note_on 0 60 60 1.5625"}, {}},
  };
  // Cases share one input, so start is called again before each case. take() empties the receiver
  // log so that only this case's calls are compared.
  for (const DecodeCase& c : case_arr) {
    SCOPED_TRACE(c.name);
    // The setting decides which of 98/99 and 100/101 carries the high bits, so it is set and
    // checked before any message is fed.
    _mgr.use_autobind_settings().set_nrpn_compat(c.nrpn_compat);
    ASSERT_EQ(_mgr.use_autobind_settings().get_nrpn_compat(), c.nrpn_compat);
    ASSERT_EQ(_input.start(), 0);
    _receiver.take();
    _input._ctrl_arr.clear();
    feed(c.msg_arr);
    EXPECT_EQ(_receiver.take(), c.call_arr);
    EXPECT_EQ(_input._ctrl_arr, c.ctrl_arr);
  }
}

// The five-argument feed adds a pitch offset and a sample offset: -0.5 turns note 60 into 59.5,
// and each message logs its offset first. Status 0x92 is logged as channel 2, type 9, after the
// note call. The 0xF8 at 18 logs only its offset.
TEST_F(Decoding, EveryMessageHasItsOffsetAndChannelMessagesComeLast) {
  _receiver._record_offsets = true;
  _receiver._record_channel_msgs = true;
  _input.feed(0x92, 60, 100, -0.5f, 17);
  _input.feed(0xF8, 0, 0, 0.0f, 18);
  _input.feed(0x05, 1, 2, 0.0f, 19);
  EXPECT_EQ(_receiver.take(), (std::vector<std::string>{"offset 17", "note_on 2 60 59.5 1.5625", "msg 2 9 60 100",
                                                        "offset 18", "offset 19", "msg 5 0 1 2"}));
}

// After the coarse write, the tuning reads 2.0, not 2.5. A note 60 with a -0.5 offset then sounds
// at 60 + 2 - 0.5 = 61.5.
TEST_F(Decoding, TuningShiftsThePitch) {
  // RPN 1 (fine tuning) 64/50 is +0.5 semitones, RPN 2 (coarse) 66 is +2.
  feed({{0xB0, 101, 0}, {0xB0, 100, 1}, {0xB0, 6, 64}, {0xB0, 38, 50}});
  EXPECT_DOUBLE_EQ(_input.use_channel(0).get_tuning(), 0.5);
  feed({{0xB0, 100, 2}, {0xB0, 6, 66}});
  EXPECT_DOUBLE_EQ(_input.use_channel(0).get_tuning(), 2.0);
  _receiver.take();
  _input.feed(0x90, 60, 64, -0.5f);
  EXPECT_EQ(_receiver.take(), std::vector<std::string>{"note_on 0 60 61.5 1"});
  // Set with no channel argument, the range is read back from channel 9.
  _input.set_bend_range(3.25f);
  EXPECT_DOUBLE_EQ(_input.get_bend_range(9), 3.25);
}

// Worked record: a 4-byte header of 0, then 16 channel records of 28 bytes, which makes 4 + 448 =
// 452. Channel 5 starts at 4 + 5 × 28 = 144. Its fields hold version 1, channel 5, program 9, the
// sustain flag at byte 14, and the big-endian bend range 1536 at bytes 22 to 23. The bend data 96
// << 7 = 12288 restores as (12288 - 8192) / 8192 × 12 = 6.
TEST_F(Decoding, ChannelRecordsTravelAndOutsideRecordsAreChecked) {
  feed({{0xB5, 64, 127}, {0xB5, 101, 0}, {0xB5, 100, 0}, {0xB5, 6, 12}, {0xE5, 0, 96}, {0xC5, 9, 0}});
  std::vector<uint8_t> rec(size_t(_input.size()));
  ASSERT_EQ(_input.size(), 452);
  ASSERT_EQ(_input.write(rec.data()), 0);
  const uint8_t* chn_5 = rec.data() + 4 + 5 * 28;
  EXPECT_EQ(mppi::load_u32_be(rec.data()), 0u);
  EXPECT_EQ(mppi::load_u32_be(chn_5), 1u);
  EXPECT_EQ(mppi::load_u32_be(chn_5 + 4), 5u);
  EXPECT_EQ(mppi::load_u32_be(chn_5 + 8), 9u);
  EXPECT_EQ(chn_5[14], 1);
  EXPECT_EQ((chn_5[22] << 8) | chn_5[23], 1536);

  // A second input attached to the same manager reads the record back, as a restore would.
  TestInput other;
  other.attach(_mgr);
  ASSERT_EQ(other.start(), 0);
  _receiver.take();
  ASSERT_EQ(other.read(rec.data(), int(rec.size())), 0);
  EXPECT_TRUE(other.use_channel(5).is_sustain());
  EXPECT_TRUE(other.use_channel(5).is_held(30));
  EXPECT_DOUBLE_EQ(other.use_channel(5).get_bend_range(), 12.0);
  EXPECT_DOUBLE_EQ(other.use_channel(5).get_bend(), 6.0);
  EXPECT_EQ(other.use_channel(5).get_prog_code(), 9);
  // Reading reports one bend per channel, which gives 16 calls.
  EXPECT_EQ(_receiver.take().size(), 16u);  // each channel reports its bend

  // Version 0: ignored; a bend range value of 20000 is clamped; short data refused.
  uint8_t chn_rec[28];
  std::memcpy(chn_rec, chn_5, 28);
  mppi::store_u32_be(chn_rec, 0);
  mppi::MidiChannelState state;
  state.init(&_receiver, 1);
  // A version-0 record is accepted but changes nothing, so the range stays at the default 2.
  EXPECT_EQ(state.read(chn_rec, 28), 0);
  EXPECT_DOUBLE_EQ(state.get_bend_range(), 2.0);
  mppi::store_u32_be(chn_rec, 1);
  mppi::store_u16_be(chn_rec + 22, 20000);
  // A stored range of 20000 is clamped to 127 + 1.27.
  EXPECT_EQ(state.read(chn_rec, 28), 0);
  EXPECT_DOUBLE_EQ(state.get_bend_range(), 127 + 127 * 0.01);
  // Records one byte short are refused, whether a single 27-byte channel or a 451-byte whole.
  EXPECT_NE(state.read(chn_rec, 27), 0);
  EXPECT_NE(other.read(rec.data(), 451), 0);
}

// A ring built for 4000 events accepts 3999 and then refuses. It gives the events back in push
// order, as data_1 = index shows. Once drained, it accepts pushes again.
TEST(MidiRing, HoldsOneLessThanItsCapacity) {
  basic::LockFreeRingFifo<mppi::MciMidiIn::Event> ring(4000);
  mppi::MciMidiIn::Event event;
  EXPECT_TRUE(ring.is_empty());
  for (int index = 0; index < 3999; ++index) {
    event.data_1 = index;
    ASSERT_TRUE(ring.push(event)) << index;
  }
  EXPECT_TRUE(ring.is_full());
  EXPECT_FALSE(ring.push(event));
  int count = 0;
  while (ring.pop(event)) {
    EXPECT_EQ(event.data_1, count);
    ++count;
  }
  EXPECT_EQ(count, 3999);
  EXPECT_TRUE(ring.is_empty());
  EXPECT_TRUE(ring.push(event));
  EXPECT_FALSE(ring.is_empty());
}

// Each call returns the sum of the receiver answers it makes, and every case is written so that
// the expected total is 1.
struct EncodeCase {
  const char* name;
  int nrpn_compat;
  std::function<int(mppi::MidiReceiverInterface&)> call;
  std::vector<std::array<int, 4>> packet_arr;
};

// Worked bytes: NRPN 300 is 300 >> 7 = 2 and 300 & 127 = 44 (0x2C), and the value 1000 is 7 and
// 104 (0x68). The older order only swaps the controller numbers 0x62 and 0x63. Program 3 × 128 + 5
// sends bank 3 on controller 0, 0 on controller 32, then program 5. Channel message type 11
// becomes status 0xB3.
TEST_F(Decoding, ReceiverCallsBecomePackets) {
  using R = mppi::MidiReceiverInterface;
  const EncodeCase case_arr[] = {
      {"NRPN 300 = 1000", 1, [](R& r) { return r.on_nrpn(0, 300, 1000); },
       {{0xB0, 0x63, 0x02, 0}, {0xB0, 0x62, 0x2C, 0}, {0xB0, 0x06, 0x07, 0}, {0xB0, 0x26, 0x68, 0}}},
      {"NRPN 300 = 1000, older order", 0, [](R& r) { return r.on_nrpn(0, 300, 1000); },
       {{0xB0, 0x62, 0x02, 0}, {0xB0, 0x63, 0x2C, 0}, {0xB0, 0x06, 0x07, 0}, {0xB0, 0x26, 0x68, 0}}},
      {"RPN 0 = 1536", 1, [](R& r) { return r.on_rpn(1, 0, 1536); },
       {{0xB1, 101, 0, 0}, {0xB1, 100, 0, 0}, {0xB1, 6, 12, 0}, {0xB1, 38, 0, 0}}},
      {"program 3 * 128 + 5", 1, [](R& r) { return r.on_program_change(2, 3 * 128 + 5); },
       {{0xB2, 0x00, 0x03, 0}, {0xB2, 0x20, 0x00, 0}, {0xC2, 0x05, 0, 0}}},
      {"channel message", 1, [](R& r) { return r.on_channel_msg(3, 11, 7, 64); }, {{0xB3, 7, 64, 0}}},
      {"single and short", 1, [](R& r) { return r.on_single_msg(0xF8) + r.on_short_msg(0x94, 60, 1) - 1; },
       {{0xF8, 0, 0, 0}, {0x94, 60, 1, 0}}},
      {"notes, bend and controllers are not sent", 1,
       [](R& r) {
         // These calls send nothing and each answers 0, so 1 plus the sum equals 1 only if all of
         // them answer 0.
         return 1 + r.on_note_on(0, 60, 60, 0, 1, true) + r.on_note_off(0, 60, 1) + r.on_pitch_bend(0, 1) +
                r.on_poly_pressure(0, 1, 1) + r.on_ctrl_change(0, 7, 1);
       },
       {}},
  };
  for (const EncodeCase& c : case_arr) {
    SCOPED_TRACE(c.name);
    _mgr.use_autobind_settings().set_nrpn_compat(c.nrpn_compat);
    _output._packet_arr.clear();
    EXPECT_EQ(c.call(_output), 1);
    EXPECT_EQ(_output._packet_arr, c.packet_arr);
  }
  // A refused packet: every packet of the call is still tried, the call answers 0.
  _output._answer = 0;
  _output._packet_arr.clear();
  EXPECT_EQ(_output.on_rpn(0, 1, 2), 0);
  EXPECT_EQ(_output._packet_arr.size(), 4u);
  EXPECT_EQ(_output.on_channel_msg(0, 9, 1, 2), 0);
}

// The nrpn option lives under the maker and plug-in key, and the autobind mode under the maker key
// alone.
TEST_F(Decoding, BindingOptionsLiveInTheRegistry) {
  // SetUp loaded them in a fresh world: both written as "1".
  std::string text;
  EXPECT_EQ(sys::PersistentKeyList("Tarvel/Stub", false).get_value("NRPN Compatibility", text), 0);
  EXPECT_EQ(text, "1");
  EXPECT_EQ(sys::PersistentKeyList("Tarvel", false).get_value("Autobind Mode", text), 0);
  EXPECT_EQ(text, "1");
  mppi::MidiAutoBindSettings& options = _mgr.use_autobind_settings();
  EXPECT_TRUE(options.is_loaded());
  // The menu item toggles: "0", then "1".
  options.set_nrpn_compat(options.get_nrpn_compat() == 0 ? 1 : 0);
  sys::PersistentKeyList("Tarvel/Stub", false).get_value("NRPN Compatibility", text);
  EXPECT_EQ(text, "0");
  options.set_nrpn_compat(options.get_nrpn_compat() == 0 ? 1 : 0);
  sys::PersistentKeyList("Tarvel/Stub", false).get_value("NRPN Compatibility", text);
  EXPECT_EQ(text, "1");

  // Stored texts: "0" is taken, anything but "0" and "1" replaced by the value in memory.
  sys::PersistentKeyList("Tarvel/Stub", true).set_value("NRPN Compatibility", "0");
  sys::PersistentKeyList("Tarvel", true).set_value("Autobind Mode", "2");
  // The maker name must be set before load so that the keys resolve.
  mppi::MidiAutoBindSettings fresh;
  fresh.set_maker_name("Tarvel");
  fresh.load("Stub");
  EXPECT_EQ(fresh.get_nrpn_compat(), 0);
  EXPECT_EQ(fresh.get_autobind_mode(), 1);
  sys::PersistentKeyList("Tarvel", false).get_value("Autobind Mode", text);
  EXPECT_EQ(text, "1");
  // After unload, is_loaded reads false.
  fresh.unload();
  EXPECT_FALSE(fresh.is_loaded());
}

}  // namespace
