// Parameters moved from other threads while the editor is open: a host thread
// automates, MIDI moves parameters on the audio thread. Controls change only
// on the editor's thread, and the audio path still allocates nothing and
// takes no lock (the test host's real-time probe); a control changed from
// two threads at once ends with its parameter's value. Also run under the
// thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "editor_fixture.h"
#include "mppi/MetaControl.h"
#include "pengui/DefaultEventListener.h"
#include "thread_waits.h"

#ifndef THREAD_ROUNDS
#define THREAD_ROUNDS 300
#endif
// Nine in ten rounds collide (counted by the test), so a few thousand rounds
// meet every interleaving many times over; each round is four wake-ups, which
// on a saturated machine cost a scheduler's turn each.
#ifndef HOP_ROUNDS
#define HOP_ROUNDS 10000
#endif

namespace editor_test {
namespace {

// Counts the values its control takes, and those taken off the editor's thread.
class ThreadWatch : public pengui::DefaultEventListener {
 public:
  explicit ThreadWatch(std::thread::id gui) : _gui(gui) {}
  double filter_value(double value, int) override {
    ++changes;
    if (std::this_thread::get_id() != _gui) ++foreign;
    return value;
  }
  int changes = 0;
  std::atomic<int> foreign{0};

 private:
  std::thread::id _gui;
};

using EditorThreads = EditorTest;

TEST_F(EditorThreads, OtherThreadsOnlyLeaveValuesForTheEditorsThread) {
  ASSERT_TRUE(open());
  mppi::MetaControl* table = *gui->use_param_table();
  std::vector<std::unique_ptr<ThreadWatch>> watches;
  for (int i = 0; i < 8; ++i) {
    watches.push_back(std::make_unique<ThreadWatch>(std::this_thread::get_id()));
    table[i].get_control()->push_back_listener(watches.back().get());
  }
  fx->start(44100.0f, 64);
  vsthost::rt_reset();
  std::atomic<bool> stop{false};
  std::atomic<int> audio_rounds{0}, host_rounds{0};
  std::thread audio([&] {
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.1f)), out(2, std::vector<float>(64));
    for (int round = 0; !stop.load(); ++round) {
      const int value = round % 128;
      fx->send_midi({{0xB0, 99, 0}, {0xB0, 98, 3}, {0xB0, 6, value}, {0xB0, 38, 0}});
      fx->process(in, out);
      ++audio_rounds;
    }
  });
  std::thread host([&] {
    AEffect* e = fx->effect();
    for (int round = 0; !stop.load(); ++round) {
      e->setParameter(e, 0, float(round % 100) / 100.0f);
      e->setParameter(e, 6, float(round % 37) / 37.0f);
      ++host_rounds;
    }
  });
  // Until each side has done its share, however the machine schedules them.
  for (int round = 0; round < THREAD_ROUNDS || audio_rounds < THREAD_ROUNDS || host_rounds < THREAD_ROUNDS; ++round) {
    run_ms(3, 3);
  }
  stop.store(true);
  audio.join();
  host.join();
  run_ms(12);  // the next pass of the thread timer (10 ms at the shortest)

  for (int i : {0, 3, 6}) {
    EXPECT_GT(watches[size_t(i)]->changes, 0) << i;
    EXPECT_NEAR(table[i].get_control()->get_value(), param(i), 1e-6) << "the last value shows, " << i;
  }
  for (const auto& watch : watches) EXPECT_EQ(watch->foreign.load(), 0);
  if (vsthost::rt_hooks_active()) {
    const vsthost::RtCounts counts = vsthost::rt_counts();
    EXPECT_EQ(counts.nbr_alloc, 0);
    EXPECT_EQ(counts.nbr_lock, 0);
  }
  for (int i = 0; i < 8; ++i) table[i].get_control()->remove_listener(watches[size_t(i)].get());
}

// The editor's thread and another thread change the same parameter at the
// same moment, round after round; once both are done and the waiting marks
// are shown, the control shows what the parameter holds, whichever of the
// two changes came last and whichever thread set the control last.
TEST_F(EditorThreads, ControlEndsWithTheParametersValueAfterCollidingChanges) {
  ASSERT_TRUE(open());
  AEffect* e = fx->effect();
  mppi::MetaControl* table = *gui->use_param_table();
  constexpr int kIndex = 0;
  // Each round the other thread is woken first (`ready`) and says so
  // (`awake`); only then does the editor's thread start the round (`go`),
  // which the other thread, awake on a processor of its own, catches while
  // spinning: where there are two processors most rounds are real
  // collisions, and where the processors are busy neither side waits for a
  // time slice, each is woken.
  thread_waits::Count ready, awake, go, done;
  const thread_waits::TwoProcessors apart;
  std::atomic<bool> stalled{false};
  std::thread other([&] {
    apart.take(1);
    for (int round = 1; round <= HOP_ROUNDS; ++round) {
      if (!ready.wait_for(round)) {
        stalled = true;
        return;
      }
      awake.set(round);
      if (!go.wait_for(round)) {
        stalled = true;
        return;
      }
      e->setParameter(e, kIndex, 0.5f + float(round % 40) / 100.0f);
      done.set(round);
    }
  });
  apart.take(0);
  int mismatches = 0;
  int round = 1;
  for (; round <= HOP_ROUNDS; ++round) {
    ready.set(round);
    if (!awake.wait_for(round)) break;
    go.set(round);
    e->setParameter(e, kIndex, float(round % 40) / 100.0f);
    if (!done.wait_for(round)) break;
    gui->apply_pending_values();
    if (std::fabs(table[kIndex].get_control()->get_value() - param(kIndex)) > 1e-6) ++mismatches;
  }
  ready.set(HOP_ROUNDS + 1);
  go.set(HOP_ROUNDS + 1);
  other.join();
  EXPECT_GT(round, HOP_ROUNDS) << "round " << round << ": the other thread never came";
  EXPECT_FALSE(stalled) << "round " << done.get() + 1 << " never began for the other thread";
  EXPECT_EQ(mismatches, 0) << "of " << HOP_ROUNDS << " rounds";
}

}  // namespace
}  // namespace editor_test
