// MIDI between threads: the ring between a producer and a consumer, and the
// effect running blocks while a port's driver fills its ring, the host sends
// events, and the editor's thread changes bindings, learns, sends feedback
// and switches ports; feedback sent while another thread switches the output
// device. Meant for the sanitizers as much as for itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "basic/ConfKeyMulti.h"
#include "basic/LockFreeRingFifo.h"
#include "midi_fixture.h"
#include "mppi/MciMidiIn.h"
#include "thread_waits.h"

#ifndef SWITCH_ROUNDS
#define SWITCH_ROUNDS 2000
#endif

namespace {

using midi_test::Effect;

// The producer waits, after each batch, until the consumer has emptied the
// ring, and the consumer, finding it empty, until the producer pushes: so
// the two meet about two hundred times however they are scheduled, and on
// two processors of their own they run at once, each spinning a little on
// the ring before it sleeps.
TEST(MidiThreads, TheRingKeepsOrderAndDropsOnlyWhenFull) {
  basic::LockFreeRingFifo<mppi::MciMidiIn::Event> ring(64);
  constexpr int kCount = 200000;
  constexpr int kBatch = 1024;
  thread_waits::Bell filled, drained;
  const thread_waits::TwoProcessors apart;
  std::atomic<bool> done{false};
  std::atomic<bool> producer_stalled{false};
  int pushed = 0;
  std::thread producer([&] {
    apart.take(1);
    mppi::MciMidiIn::Event event;
    for (int index = 0; index < kCount; ++index) {
      event.time = index;
      event.status = index & 0xFF;
      if (ring.push(event)) ++pushed;
      filled.ring();
      if ((index + 1) % kBatch == 0 && !drained.wait_until([&] { return ring.is_empty(); })) {
        producer_stalled = true;
        break;
      }
    }
    done.store(true);
    filled.ring();
  });
  apart.take(0);
  int popped = 0, disorder = 0;
  int last = -1;
  bool consumer_stalled = false;
  mppi::MciMidiIn::Event event;
  for (;;) {
    const bool finished = done.load();
    while (ring.pop(event)) {
      if (event.time <= last || event.status != (event.time & 0xFF)) ++disorder;
      last = event.time;
      ++popped;
    }
    if (finished) break;
    drained.ring();
    if (!filled.wait_until([&] { return !ring.is_empty() || done.load(); })) {
      consumer_stalled = true;
      break;
    }
  }
  producer.join();
  EXPECT_FALSE(producer_stalled) << "the consumer never emptied the ring, " << popped << " events taken";
  EXPECT_FALSE(consumer_stalled) << "the producer stopped, " << popped << " events taken";
  EXPECT_EQ(disorder, 0) << "events out of order or changed";
  EXPECT_EQ(popped, pushed);
  EXPECT_GT(popped, 0);
}

TEST(MidiThreads, BlocksRunWhileThePortAndTheEditorWork) {
  ASSERT_TRUE(win32test::set_midi_ports({"Loop"}, {"Loop"}));
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  mppi::MidiDevSelDispatcher& selector = fx.selector();
  mgr.bind_ctrl(1, 74, 0);
  ASSERT_EQ(selector.select_in_port_by_name("Loop"), 0);
  ASSERT_EQ(selector.select_out_port_by_name("VST MIDI Out interface"), 0);

  std::atomic<bool> stop{false};
  // The device on the other end of the cable.
  std::thread device([&] {
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    for (int index = 0; !stop.load(); ++index) {
      midiOutShortMsg(out, 0xB0 | DWORD(74) << 8 | DWORD(index & 127) << 16);
    }
    midiOutClose(out);
  });
  // The editor: bindings, learning, feedback, settings, ports.
  std::atomic<int> editor_rounds{0};
  std::thread editor([&] {
    for (int round = 0; !stop.load(); ++round, ++editor_rounds) {
      mgr.bind_ctrl(round & 7, 20 + (round & 3), 0);
      mgr.set_autobind_target(round % 3 == 0 ? 3 : -1);
      for (int param = 0; param < 8; ++param) mgr.send_feedback(0, param, float(round & 15) / 15.0f);
      int param = 0;
      int code = 0;
      mgr.get_last_autobind(param, code);
      basic::ConfKeyMulti section("Stub_config_section");
      mgr.save(section);
      if (round % 5 == 0) selector.select_in_port(round % 10 == 0 ? 0 : 1);
      if (round % 7 == 0) mgr.reset_bindings();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  // Blocks for a while, and at least until blocks have run after a few
  // rounds of the editor, however little of the machine it was given (until
  // a hang).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  const auto limit = testsupport::hang_deadline();
  int nbr_blocks = 0;
  int nbr_blocks_after_editor = 0;
  while (std::chrono::steady_clock::now() < end || nbr_blocks < 200 || nbr_blocks_after_editor < 10) {
    if (std::chrono::steady_clock::now() > limit) break;
    const bool editor_went = editor_rounds.load() >= 3;
    fx.send({{0xB0, 74, nbr_blocks & 127}, {0xB0, 21, 5}});
    fx.block();
    ++nbr_blocks;
    if (editor_went) ++nbr_blocks_after_editor;
  }
  EXPECT_GE(nbr_blocks_after_editor, 10) << "the editor's thread never ran beside the blocks";
  stop.store(true);
  editor.join();
  device.join();
  mgr.clear_autobind_target();

  // Whatever happened, every parameter is bound at most once.
  std::vector<int> count(16, 0);
  for (const auto& entry : mgr.get_bindings()) {
    ASSERT_GE(entry.second, 0);
    ASSERT_LT(entry.second, 16);
    EXPECT_EQ(++count[size_t(entry.second)], 1);
  }
  EXPECT_FALSE(fx.take_midi_out().empty());
}

// One thread sends controller feedback without pause while another switches
// the output between a Windows device and none, and at the end stops the
// device selection: a device is closed (and deleted) only once no feedback
// can reach it any more. Feedback reaches an open device before the
// switching starts and again after it, whatever the machine's load.
TEST(MidiThreads, FeedbackGoesOnWhileTheOutputIsSwitched) {
  ASSERT_TRUE(win32test::set_midi_ports({"Cable"}, {"Cable"}));
  Effect fx;
  ASSERT_TRUE(fx.ok());
  mppi::MidiMgr& mgr = fx.mgr();
  mppi::MidiDevSelDispatcher& selector = fx.selector();
  ASSERT_EQ(selector.select_out_port_by_name("Cable"), 0);
  const int cable = selector.get_out_port();
  ASSERT_GT(cable, 0);

  std::atomic<bool> switching_done{false};
  thread_waits::Count nbr_delivered;
  std::thread feedback([&] {
    for (int round = 0; !switching_done.load() || round < 1000; ++round) {
      if (mgr.send_feedback(0, round % 8, float(round % 128) / 127.0f) == 0) nbr_delivered.add();
    }
  });
  EXPECT_TRUE(nbr_delivered.wait_for(1)) << "no feedback reached the open device";
  for (int round = 0; round < SWITCH_ROUNDS; ++round) {
    const int result = selector.select_out_port(round % 2 == 0 ? -1 : cable);
    EXPECT_EQ(result, 0) << round;
    if (result != 0) break;
  }
  EXPECT_EQ(selector.select_out_port(cable), 0);
  const int after_switching = nbr_delivered.get();
  EXPECT_TRUE(nbr_delivered.wait_for(after_switching + 1))
      << "no feedback reached the device opened again";
  EXPECT_EQ(selector.stop(), 0);
  switching_done.store(true);
  feedback.join();
  EXPECT_EQ(mgr.use_out_dev(), nullptr);
}

}  // namespace
