// Timers and the timer thread: one-shot and periodic timers fire on their own
// loop's thread, in due order; a removed timer never fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/task/Timer.h"
#include "worker_loop.h"

namespace {

using messaging_test::Runner;
using messaging_test::WorkerLoop;
using messaging_test::WorkerThread;
using nuv::task::Timer;
using nuv::util::Delegate;

double now() { return nuv::sys::TimerReliable::use_instance().get(); }

// Records when, and on which thread, its timer fired.
struct Firings {
  std::mutex mutex;
  std::vector<double> times;
  std::vector<unsigned> threads;
  std::vector<int> order;
  int id = 0;
  std::vector<int>* shared_order = nullptr;
  double busy = 0.0;

  void fired() {
    std::lock_guard<std::mutex> lock(mutex);
    times.push_back(now());
    threads.push_back(nuv::sys::ThreadMgr::get_current_thread_id());
    if (shared_order) shared_order->push_back(id);
    if (busy > 0) nuv::sys::ThreadMgr::sleep(busy);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return times.size();
  }
};

// Waits until `done` holds, or a hang: a busy machine may fire a timer well
// after its time.
void wait_until(const std::function<bool()>& done) {
  const auto end = testsupport::hang_deadline();
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(Timer, AOneShotTimerFiresOnceOnItsLoopsThread) {
  Firings firings;
  Timer timer("test.one_shot");
  timer.set_one_shot(0.1);
  timer.set_delegate(Delegate::bind<&Firings::fired>(&firings));
  EXPECT_TRUE(timer.is_one_shot());
  EXPECT_EQ(timer.get_delay(), 0.1);
  Runner runner;
  std::atomic<unsigned> loop_thread{0};
  double start = 0;
  WorkerThread worker([&](WorkerLoop& loop) {
    loop_thread = nuv::sys::ThreadMgr::get_current_thread_id();
    loop.add_observer(runner.observer());
    start = now();
    loop.add_timer(timer);
  });
  wait_until([&] { return firings.count() > 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // it does not fire again
  ASSERT_EQ(firings.count(), 1u);
  EXPECT_EQ(firings.threads[0], loop_thread.load());
  EXPECT_GE(firings.times[0] - start, 0.099);  // never early; late only as the machine is busy
  runner.call([&] { worker.loop().remove_timer(timer); });
}

TEST(Timer, APeriodicTimerCountsItsPeriodFromTheEndOfEachFiring) {
  Firings firings;
  firings.busy = 0.010;
  Timer timer("test.periodic");
  timer.set_periodic(1.0 / 15.0);
  timer.set_delegate(Delegate::bind<&Firings::fired>(&firings));
  EXPECT_TRUE(timer.is_periodic());
  Runner runner;
  WorkerThread worker([&](WorkerLoop& loop) {
    loop.add_observer(runner.observer());
    loop.add_timer(timer);
  });
  wait_until([&] { return firings.count() >= 6; });
  runner.call([&] { worker.loop().remove_timer(timer); });
  size_t fired = firings.count();
  ASSERT_GE(fired, 6u);
  for (size_t i = 1; i < fired; ++i) {
    double interval = firings.times[i] - firings.times[i - 1];
    EXPECT_GE(interval, 1.0 / 15.0 + 0.010 - 0.002) << i;  // about 76.7 ms, never less
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(firings.count(), fired);  // removed: no more firings
}

TEST(Timer, TimersFireInDueOrder) {
  std::vector<int> order;
  const double delays[] = {0.30, 0.10, 0.20, 0.10, 0.05};
  std::vector<std::unique_ptr<Firings>> firings;
  std::vector<std::unique_ptr<Timer>> timers;
  for (int i = 0; i < 5; ++i) {
    firings.push_back(std::make_unique<Firings>());
    firings.back()->id = i;
    firings.back()->shared_order = &order;
    timers.push_back(std::make_unique<Timer>("test.ordered"));
    timers.back()->set_one_shot(delays[i]);
    timers.back()->set_delegate(Delegate::bind<&Firings::fired>(firings.back().get()));
  }
  // Each timer is due its delay after its add, read here before and after.
  double added_from[5] = {}, added_to[5] = {};
  Runner runner;
  WorkerThread worker([&](WorkerLoop& loop) {
    loop.add_observer(runner.observer());
    for (int i = 0; i < 5; ++i) {
      added_from[i] = now();
      loop.add_timer(*timers[i]);
      added_to[i] = now();
    }
  });
  wait_until([&] {
    return std::all_of(firings.begin(), firings.end(), [](const auto& f) { return f->count() > 0; });
  });
  std::vector<int> seen;
  runner.call([&] { seen = order; });
  ASSERT_EQ(seen.size(), 5u);
  // A timer due before another fires first, and equal delays fire in the
  // order the timers were added: 4, 1, 3, 2, 0 when the adds come at once.
  // A busy machine may space the adds; then only what is sure is asked.
  auto due_before = [&](int a, int b) {
    if (delays[a] == delays[b]) return a < b;
    return added_to[a] + delays[a] < added_from[b] + delays[b];
  };
  for (size_t p = 0; p < seen.size(); ++p)
    for (size_t q = p + 1; q < seen.size(); ++q)
      EXPECT_FALSE(due_before(seen[q], seen[p])) << seen[q] << " was due before " << seen[p];
  if (added_to[4] == added_from[0]) {
    EXPECT_EQ(seen, (std::vector<int>{4, 1, 3, 2, 0}));
  }
}

TEST(Timer, ARemovedTimerNeverFires) {
  struct Case {
    const char* what;
    bool periodic;
    bool remove_from_own_delegate;
  };
  const Case cases[] = {
      {"one-shot removed before its time", false, false},
      {"periodic removed before its time", true, false},
      {"periodic removed by its own delegate", true, true},
  };
  for (const Case& c : cases) {
    Firings firings;
    Timer timer("test.removed");
    Runner runner;
    WorkerThread worker([&](WorkerLoop& loop) { loop.add_observer(runner.observer()); });
    struct SelfRemover {
      WorkerLoop* loop;
      Timer* timer;
      Firings* firings;
      void fired() {
        firings->fired();
        loop->remove_timer(*timer);
      }
    } remover{&worker.loop(), &timer, &firings};
    if (c.periodic) timer.set_periodic(c.remove_from_own_delegate ? 0.05 : 0.15);
    else timer.set_one_shot(0.15);
    timer.set_delegate(c.remove_from_own_delegate ? Delegate::bind<&SelfRemover::fired>(&remover)
                                                  : Delegate::bind<&Firings::fired>(&firings));
    // Removed in the call that added it: however long the call takes, the
    // removal comes before the timer's time is served on the loop.
    runner.call([&] {
      worker.loop().add_timer(timer);
      if (!c.remove_from_own_delegate) worker.loop().remove_timer(timer);
    });
    if (c.remove_from_own_delegate) wait_until([&] { return firings.count() > 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // nothing (more) comes
    EXPECT_EQ(firings.count(), c.remove_from_own_delegate ? 1u : 0u) << c.what;
    // Added again, it is revived and fires.
    if (!c.remove_from_own_delegate) {
      timer.set_one_shot(0.02);
      runner.call([&] { worker.loop().add_timer(timer); });
      wait_until([&] { return firings.count() > 0; });
      EXPECT_EQ(firings.count(), 1u) << c.what;
    }
  }
}

}  // namespace
