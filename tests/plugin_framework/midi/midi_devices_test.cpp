// The stand-in's virtual MIDI ports, the Windows input and output devices,
// and the device selection with its settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "hang_limit.h"
#include "midi_fixture.h"
#include "mppi/MciMidiDevSelComp.h"
#include "mppi/MciMidiIn.h"
#include "mppi/MciMidiOut.h"
#include "mppi/Vst2MidiDevSelComp.h"

namespace {

using midi_test::Effect;
using midi_test::RecordingReceiver;

// Waits until the condition holds; false only after a hang (hang_limit.h).
template <typename Condition>
bool eventually(Condition condition) {
  // Polls once a millisecond and checks the condition before the deadline, so a condition that
  // already holds returns true at once without sleeping.
  const auto deadline = testsupport::hang_deadline();
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Filled by the input callback, which may run on a driver thread, so the vector and size() share
// one mutex; the tests read msg_arr under the same lock once the input is closed.
struct Collected {
  std::mutex mutex;
  std::vector<std::pair<UINT, DWORD_PTR>> msg_arr;
  size_t size() {
    std::lock_guard<std::mutex> lock(mutex);
    return msg_arr.size();
  }
};

// Used with CALLBACK_FUNCTION: the instance value is the Collected pointer given to midiInOpen,
// and only the message and its first parameter are kept, e.g. the packed short message of a
// MIM_DATA, while the second parameter is dropped.
void CALLBACK collect(HMIDIIN, UINT msg, DWORD_PTR instance, DWORD_PTR param_1, DWORD_PTR) {
  auto* collected = reinterpret_cast<Collected*>(instance);
  std::lock_guard<std::mutex> lock(collected->mutex);
  collected->msg_arr.emplace_back(msg, param_1);
}

// Devices are numbered in the order the lists give, so input 1 is "Loop" and output 0 is "Synth".
// A short message sent to output "Loop" shows up as MIM_DATA on input "Loop".
TEST(VirtualPorts, ListedFromTheWorldAndWiredByName) {
  EXPECT_EQ(midiInGetNumDevs(), 0u);
  EXPECT_EQ(midiOutGetNumDevs(), 0u);
  ASSERT_TRUE(win32test::set_midi_ports({"Keys", "Loop"}, {"Synth", "Loop"}));
  ASSERT_EQ(midiInGetNumDevs(), 2u);
  ASSERT_EQ(midiOutGetNumDevs(), 2u);
  MIDIINCAPSA in_caps = {};
  // The size checks pin the ANSI caps layouts whose sizes are passed as the third argument below.
  ASSERT_EQ(sizeof(in_caps), 44u);
  ASSERT_EQ(midiInGetDevCapsA(1, &in_caps, sizeof(in_caps)), MMSYSERR_NOERROR);
  EXPECT_STREQ(in_caps.szPname, "Loop");
  MIDIOUTCAPSA out_caps = {};
  ASSERT_EQ(sizeof(out_caps), 52u);
  ASSERT_EQ(midiOutGetDevCapsA(0, &out_caps, sizeof(out_caps)), MMSYSERR_NOERROR);
  EXPECT_STREQ(out_caps.szPname, "Synth");
  // Only two inputs exist, so index 2 is out of range.
  EXPECT_EQ(midiInGetDevCapsA(2, &in_caps, sizeof(in_caps)), MMSYSERR_BADDEVICEID);

  Collected collected;
  HMIDIIN in = nullptr;
  // The open itself delivers MIM_OPEN, which is why the expected list starts with it.
  ASSERT_EQ(midiInOpen(&in, 1, reinterpret_cast<DWORD_PTR>(&collect), reinterpret_cast<DWORD_PTR>(&collected),
                       CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  HMIDIIN again = nullptr;
  // A second open of an input that is already open is refused while the first handle holds it.
  EXPECT_EQ(midiInOpen(&again, 1, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
  // Not started: a message is lost.
  EXPECT_FALSE(win32test::midi_inject("Loop", 0x7F07B0));
  ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
  // Once started, the injected controller message (status 0xB0, data 0x07, 0x7F) reaches the
  // callback as one MIM_DATA.
  EXPECT_TRUE(win32test::midi_inject("Loop", 0x7F07B0));
  EXPECT_FALSE(win32test::midi_inject("Keys", 0x7F07B0));  // not open
  // Delivers a raw callback message: MIM_ERROR with parameters 5 and 6, of which collect keeps 5.
  EXPECT_TRUE(win32test::midi_inject_callback("Loop", MIM_ERROR, 5, 6));

  HMIDIOUT out = nullptr;
  // Output 1 is "Loop", so its short messages arrive at the open input "Loop".
  ASSERT_EQ(midiOutOpen(&out, 1, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutShortMsg(out, 0x403C90), MMSYSERR_NOERROR);
  // Four messages are due by now: OPEN, the injected DATA, ERROR and the looped DATA.
  EXPECT_TRUE(eventually([&] { return collected.size() >= 4; }));
  HMIDIOUT nowhere = nullptr;
  // Output 0 "Synth" has no input of that name, so the send succeeds and nothing reaches the
  // callback.
  ASSERT_EQ(midiOutOpen(&nowhere, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutShortMsg(nowhere, 0x403C90), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutClose(nowhere), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutShortMsg(out, 0x403C90), MMSYSERR_INVALHANDLE);
  // Closing the input adds MIM_CLOSE as the last entry before the list is read under the lock.
  ASSERT_EQ(midiInClose(in), MMSYSERR_NOERROR);
  EXPECT_EQ(midiInStart(in), MMSYSERR_INVALHANDLE);
  std::lock_guard<std::mutex> lock(collected.mutex);
  const std::vector<std::pair<UINT, DWORD_PTR>> expected = {
      {MIM_OPEN, 0}, {MIM_DATA, 0x7F07B0}, {MIM_ERROR, 5}, {MIM_DATA, 0x403C90}, {MIM_CLOSE, 0}};
  EXPECT_EQ(collected.msg_arr, expected);
}

// A Windows input attached to a manager whose receiver records.
class WindowsInput : public testing::Test {
 protected:
  // Both lists hold the single port "Keys", so the input and output are device 0. Offsets are
  // recorded so each decoded message shows the offset call made before it.
  void SetUp() override {
    ASSERT_TRUE(win32test::set_midi_ports({"Keys"}, {"Keys"}));
    _mgr.init(&_receiver, &_dsp, nullptr, nullptr);
    _receiver._record_offsets = true;
  }
  stub::StubDsp8 _dsp;
  RecordingReceiver _receiver;
  mppi::MidiMgr _mgr;
};

// The ring size given is 4000, yet 4000 injections fill it and only 3999 come out, so it holds one
// message fewer than that number.
TEST_F(WindowsInput, TheDriverFillsTheRingAndTheBlockDrainsIt) {
  mppi::MciMidiIn in(0, 4000);
  in.attach(_mgr);
  ASSERT_EQ(in.start(), 0);
  ASSERT_EQ(in.open(), 0);
  // An empty drain only begins.
  in.process_pre();
  EXPECT_TRUE(_receiver.take().empty());
  ASSERT_TRUE(win32test::midi_inject("Keys", 0x403C90));
  // A note-on with velocity 0 is decoded as a note-off, as the expected "note_off 0 60 0" shows.
  ASSERT_TRUE(win32test::midi_inject("Keys", 0x003C90));
  // Neither this long-data callback nor the error below adds anything to the decoded output.
  ASSERT_TRUE(win32test::midi_inject_callback("Keys", MIM_LONGDATA, 0x403C90, 0));
  ASSERT_TRUE(win32test::midi_inject_callback("Keys", MIM_ERROR, 0x403C90, 0));
  // The driver callback only fills the ring; the receiver hears nothing until process_pre drains
  // it.
  EXPECT_TRUE(_receiver.take().empty());  // nothing before the block
  in.process_pre();
  EXPECT_EQ(_receiver.take(), (std::vector<std::string>{"offset 0", "note_on 0 60 60 1", "offset 0", "note_off 0 60 0"}));

  // A full ring drops the newest messages; a drain makes room again.
  for (int index = 0; index < 4000; ++index) ASSERT_TRUE(win32test::midi_inject("Keys", 0x0007B0 | (index & 127) << 16));
  // Every injection is still accepted by the driver side; once the ring is full, the newest
  // message is dropped.
  EXPECT_TRUE(in.use_ring().is_full());
  _receiver._record_offsets = false;
  in.process_pre();
  const std::vector<std::string> call_arr = _receiver.take();
  // Injection 3999 was dropped, so the last entry is index 3998, and 3998 & 127 = 30 gives "cc 0 7
  // 30".
  ASSERT_EQ(call_arr.size(), 3999u);
  EXPECT_EQ(call_arr.back(), "cc 0 7 " + std::to_string(3998 & 127));
  ASSERT_TRUE(win32test::midi_inject("Keys", 0x0107B0));
  in.process_pre();
  EXPECT_EQ(_receiver.take(), std::vector<std::string>{"cc 0 7 1"});

  // Opening an open input closes and reopens it.
  ASSERT_EQ(in.open(), 0);
  // The reopened input is started again, since the next injection is decoded.
  EXPECT_TRUE(in.is_open());
  ASSERT_TRUE(win32test::midi_inject("Keys", 0x0207B0));
  in.process_pre();
  EXPECT_EQ(_receiver.take(), std::vector<std::string>{"cc 0 7 2"});
  EXPECT_EQ(in.close(), 0);
  EXPECT_FALSE(in.is_open());
  // After close, the port is no longer open, so an injection fails.
  EXPECT_FALSE(win32test::midi_inject("Keys", 0x0207B0));
  // Closing an input that is already closed still returns 0.
  EXPECT_EQ(in.close(), 0);
}

// Each injected failure hits the next call of that name, making the method return -1.
TEST_F(WindowsInput, DriverFailuresAreAnswered) {
  mppi::MciMidiIn in(0, 4000);
  in.attach(_mgr);
  win32test::inject_failure("midiInOpen", MMSYSERR_ERROR);
  EXPECT_EQ(in.open(), -1);
  EXPECT_FALSE(in.is_open());
  win32test::inject_failure("midiInStart", MMSYSERR_ERROR);
  EXPECT_EQ(in.open(), -1);
  // midiInOpen succeeded, so the handle is held even though start failed and injections are
  // refused.
  EXPECT_TRUE(in.is_open());  // opened, not started
  EXPECT_FALSE(win32test::midi_inject("Keys", 0x403C90));
  win32test::inject_failure("midiInClose", MIDIERR_STILLPLAYING);
  EXPECT_EQ(in.close(), -1);
  EXPECT_TRUE(in.is_open());
  win32test::inject_failure("midiInClose", MIDIERR_STILLPLAYING);
  // Opening an open input closes it first; that close fails, so the open gives up and reports -1.
  EXPECT_EQ(in.open(), -1);  // the held handle would not close
  EXPECT_EQ(in.close(), 0);

  mppi::MciMidiOut out(0);
  win32test::inject_failure("midiOutOpen", MMSYSERR_ERROR);
  EXPECT_EQ(out.open(), -1);
  EXPECT_FALSE(out.is_open());
  // Sending on an output that is not open returns 0.
  EXPECT_EQ(out.send(0x90, 60, 64, 0), 0);
  ASSERT_EQ(out.open(), 0);
  ASSERT_EQ(out.open(), 0);  // kept
  win32test::inject_failure("midiOutShortMsg", MMSYSERR_ERROR);
  EXPECT_EQ(out.send(0x90, 60, 64, 0), 0);
  // The injected failure affected one send only, so the next one returns 1 again.
  EXPECT_EQ(out.send(0x90, 60, 64, 0), 1);
  win32test::inject_failure("midiOutClose", MMSYSERR_ERROR);
  EXPECT_EQ(out.close(), -1);
  EXPECT_TRUE(out.is_open());
  EXPECT_EQ(out.close(), 0);
}

// The input is destroyed while two midiInClose calls and one midiInReset call are set to fail.
TEST_F(WindowsInput, AnInputThatWillNotCloseKeepsItsRingForTheDriver) {
  auto in = std::make_unique<mppi::MciMidiIn>(0, 4000);
  in->attach(_mgr);
  ASSERT_EQ(in->open(), 0);
  // The raw handle is copied first so the test can still close it once the object is gone.
  const HMIDIIN handle = in->use_handle();
  win32test::inject_failure("midiInClose", MIDIERR_STILLPLAYING, 2);
  win32test::inject_failure("midiInReset", MMSYSERR_ERROR, 1);
  in.reset();
  // The driver still calls back into the ring it was given.
  EXPECT_TRUE(win32test::midi_inject_callback("Keys", MIM_DATA, 0x403C90, 0));
  // The test closes the handle the destroyed input left open.
  EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
}

// NRPN 300 with value 1000 is split into 7-bit halves: 300 = 2·128 + 44 gives CC 99 = 2 and CC 98
// = 0x2C, and 1000 = 7·128 + 104 gives CC 6 = 7 and CC 38 = 0x68.
TEST(WindowsOutput, SendsPackedShortMessagesToItsPort) {
  ASSERT_TRUE(win32test::set_midi_ports({"Loop"}, {"Loop"}));
  Collected collected;
  HMIDIIN in = nullptr;
  ASSERT_EQ(midiInOpen(&in, 0, reinterpret_cast<DWORD_PTR>(&collect), reinterpret_cast<DWORD_PTR>(&collected),
                       CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
  mppi::MciMidiOut out(0);
  ASSERT_EQ(out.open(), 0);
  EXPECT_EQ(out.on_nrpn(0, 300, 1000), 1);
  // Five messages are expected: MIM_OPEN plus the four controller messages.
  ASSERT_TRUE(eventually([&] { return collected.size() >= 5; }));
  EXPECT_EQ(out.close(), 0);
  ASSERT_EQ(midiInClose(in), MMSYSERR_NOERROR);
  std::lock_guard<std::mutex> lock(collected.mutex);
  const std::vector<std::pair<UINT, DWORD_PTR>> expected = {
      {MIM_OPEN, 0}, {MIM_DATA, 0x0263B0}, {MIM_DATA, 0x2C62B0}, {MIM_DATA, 0x0706B0}, {MIM_DATA, 0x6826B0},
      {MIM_CLOSE, 0}};
  EXPECT_EQ(collected.msg_arr, expected);
}

// ---- Device selection, through the effect ----

std::vector<std::string> in_port_names(mppi::MidiDevSelectorInterface& selector) {
  // Names are read by index from 0 to the selector's port count.
  std::vector<std::string> name_arr;
  for (int index = 0; index < selector.get_nbr_in_ports(); ++index) name_arr.push_back(selector.use_in_port(index).name);
  return name_arr;
}

std::vector<std::string> out_port_names(mppi::MidiDevSelectorInterface& selector) {
  std::vector<std::string> name_arr;
  for (int index = 0; index < selector.get_nbr_out_ports(); ++index) {
    name_arr.push_back(selector.use_out_port(index).name);
  }
  return name_arr;
}

// Index 0 in each direction is the host interface, so a Windows device number is its selector
// index minus one; -1 means no port.
TEST(DeviceSelection, HostPortsFirstThenTheWindowsDevices) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys", "Pads"}, {"Synth"}));
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiDevSelDispatcher& selector = fx.selector();
  EXPECT_EQ(in_port_names(selector), (std::vector<std::string>{"VST MIDI In interface", "Keys", "Pads"}));
  EXPECT_EQ(out_port_names(selector), (std::vector<std::string>{"VST MIDI Out interface", "Synth"}));
  // The default: the host's MIDI in, no output.
  EXPECT_EQ(selector.get_in_port(), 0);
  EXPECT_EQ(selector.get_out_port(), -1);
  EXPECT_TRUE(fx.vst_comp().use_midi_in().is_open());
  EXPECT_EQ(fx.mgr().use_in_dev(), &fx.vst_comp().use_midi_in());
  EXPECT_EQ(fx.mgr().use_out_dev(), nullptr);

  // Index 2 is Windows input device 1; the host's input closes.
  ASSERT_EQ(selector.select_in_port(2), 0);
  // Index 2 is "Pads", and selecting it closes the host input and hands the manager an MciMidiIn.
  EXPECT_EQ(selector.get_in_port(), 2);
  EXPECT_FALSE(fx.vst_comp().use_midi_in().is_open());
  auto* mci_in = dynamic_cast<mppi::MciMidiIn*>(fx.mgr().use_in_dev());
  ASSERT_NE(mci_in, nullptr);
  EXPECT_EQ(mci_in->get_device_number(), 1);
  EXPECT_TRUE(mci_in->is_open());
  // Host MIDI no longer reaches the decoder; the port's does, at the next block.
  fx.dsp().take();
  // Host MIDI sent while a Windows port is selected must not reach the DSP.
  fx.send({{0xB0, 7, 1}});
  EXPECT_TRUE(fx.dsp().take().empty());
  ASSERT_TRUE(win32test::midi_inject("Pads", 0x0207B0));
  EXPECT_TRUE(fx.dsp().take().empty());
  // The block's input pass drains what the driver callback queued since the last block.
  fx.block();
  EXPECT_EQ(fx.dsp().take(), std::vector<std::string>{"cc 0 7 2"});

  // Passing -1 deselects the input, clears the manager's input device and closes "Pads", so
  // injections fail.
  ASSERT_EQ(selector.select_in_port(-1), 0);
  EXPECT_EQ(selector.get_in_port(), -1);
  EXPECT_EQ(fx.mgr().use_in_dev(), nullptr);
  EXPECT_FALSE(win32test::midi_inject("Pads", 0x0207B0));

  // Names match without regard to case.
  ASSERT_EQ(selector.select_in_port_by_name("vst midi in INTERFACE"), 0);
  EXPECT_EQ(selector.get_in_port(), 0);
  EXPECT_TRUE(fx.vst_comp().use_midi_in().is_open());
  ASSERT_EQ(selector.select_out_port_by_name("SYNTH"), 0);
  EXPECT_EQ(selector.get_out_port(), 1);
  ASSERT_EQ(selector.select_out_port(0), 0);
  EXPECT_TRUE(fx.vst_comp().use_midi_out().is_enabled());
  // "none" selects no output and disables the host output again.
  ASSERT_EQ(selector.select_out_port_by_name("none"), 0);
  EXPECT_EQ(selector.get_out_port(), -1);
  EXPECT_FALSE(fx.vst_comp().use_midi_out().is_enabled());
  // An index past the list still returns 0 but leaves the input without a port.
  ASSERT_EQ(selector.select_in_port(7), 0);  // no such port: none
  EXPECT_EQ(selector.get_in_port(), -1);
}

TEST(DeviceSelection, FailuresLeaveTheDirectionWithoutAPort) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys"}, {"Synth"}));
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiDevSelDispatcher& selector = fx.selector();
  win32test::inject_failure("midiInOpen", MMSYSERR_ERROR);
  EXPECT_EQ(selector.select_in_port(1), -1);
  EXPECT_EQ(selector.get_in_port(), -1);
  EXPECT_EQ(fx.mgr().use_in_dev(), nullptr);
  // The host input is closed before the new device is tried, so a failed open leaves no input at
  // all.
  EXPECT_FALSE(fx.vst_comp().use_midi_in().is_open());  // closed before
  ASSERT_EQ(selector.select_in_port(1), 0);
  // A device that will not close keeps the selection as it was.
  win32test::inject_failure("midiInClose", MIDIERR_STILLPLAYING);
  // When the current device will not close, the call fails and both the index and the manager's
  // device stay as they were.
  EXPECT_EQ(selector.select_in_port(0), -1);
  EXPECT_EQ(selector.get_in_port(), 1);
  EXPECT_NE(fx.mgr().use_in_dev(), nullptr);
  win32test::inject_failure("midiOutOpen", MMSYSERR_ERROR);
  // A failed output open returns -1 and leaves no output selected.
  EXPECT_EQ(selector.select_out_port(1), -1);
  EXPECT_EQ(selector.get_out_port(), -1);
}

TEST(DeviceSelection, ACapabilityFailureStopsTheListing) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys", "Pads"}, {"Synth"}));
  win32test::inject_failure("midiInGetDevCapsA", MMSYSERR_ERROR);
  Effect fx;
  ASSERT_TRUE(fx.ok());
  EXPECT_EQ(in_port_names(fx.selector()), std::vector<std::string>{"VST MIDI In interface"});
  // Only the input caps call fails, yet the output list is empty too, so one failure ends the
  // whole listing.
  EXPECT_TRUE(out_port_names(fx.selector()).empty());
  // The host input stays the default.
  EXPECT_EQ(fx.selector().get_in_port(), 0);
}

TEST(DeviceSelection, PortsAreRememberedByName) {
  ASSERT_TRUE(win32test::set_midi_ports({"Keys"}, {"Synth"}));
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiDevSelDispatcher& selector = fx.selector();
  basic::ConfKeyMulti key("midi");
  // Ports are saved by name, and an unselected output is saved as "none".
  ASSERT_EQ(selector.save(key), 0);
  EXPECT_EQ(key.get_data_string("port_in/name"), "VST MIDI In interface");
  EXPECT_EQ(key.get_data_string("port_out/name"), "none");

  ASSERT_EQ(selector.select_in_port(1), 0);
  ASSERT_EQ(selector.select_out_port(1), 0);
  ASSERT_EQ(selector.save(key), 0);
  EXPECT_EQ(key.get_data_string("port_in/name"), "Keys");
  EXPECT_EQ(key.get_data_string("port_out/name"), "Synth");

  // "none" deselects, an absent device deselects, a missing name keeps.
  basic::ConfKeyMulti read_key("midi");
  // port_in/name is absent from this key, so the input selection stays at 1.
  read_key.set_data_string("port_out/name", "none");
  ASSERT_EQ(selector.load(read_key), 0);
  EXPECT_EQ(selector.get_in_port(), 1);
  EXPECT_EQ(selector.get_out_port(), -1);
  // An unknown name still loads with 0 and deselects the input.
  read_key.set_data_string("port_in/name", "Unplugged");
  ASSERT_EQ(selector.load(read_key), 0);
  EXPECT_EQ(selector.get_in_port(), -1);
  // Both names are matched without regard to case: "keys" gives 1 and the host output name gives
  // 0.
  read_key.set_data_string("port_in/name", "keys");
  read_key.set_data_string("port_out/name", "VST MIDI OUT interface");
  ASSERT_EQ(selector.load(read_key), 0);
  EXPECT_EQ(selector.get_in_port(), 1);
  EXPECT_EQ(selector.get_out_port(), 0);
}

}  // namespace
