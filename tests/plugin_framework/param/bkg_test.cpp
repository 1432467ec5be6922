// The background thread and its task container.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "mppi/BkgContainer.h"
#include "mppi/BkgThreadWin32.h"
#include "hang_limit.h"
#include "win32_testing.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Until `pred` holds; false after a hang.
template <class Pred>
bool wait_until(Pred pred) {
  const auto end = testsupport::hang_deadline();
  while (!pred()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Set, when the thread that ran a task ends, by the thread itself: its
// thread-local objects go before a wait for the thread can return (the
// stand-in joins a thread whose handle a wait saw signalled).
struct ThreadEndMark {
  std::atomic<bool>* ended = nullptr;
  ~ThreadEndMark() {
    if (ended) ended->store(true);
  }
};
thread_local ThreadEndMark t_end_mark;

// Counts its runs; can be made to raise, or to block until released, or to
// mark the end of the thread that runs it.
class ProbeTask : public mppi::BkgInterface {
 public:
  void process() override {
    if (_mark_thread_end) t_end_mark.ended = &_thread_ended;
    _running = true;
    ++_nbr_runs;
    if (_block) {
      std::unique_lock<std::mutex> lock(_mutex);
      _cv.wait(lock, [this] { return !_block; });
    }
    _running = false;
    if (_throw) throw std::runtime_error("ProbeTask::process(): Cannot run.");
  }
  void release() {
    std::lock_guard<std::mutex> lock(_mutex);
    _block = false;
    _cv.notify_all();
  }

  std::atomic<int> _nbr_runs{0};
  std::atomic<bool> _running{false};
  std::atomic<bool> _throw{false};
  bool _block = false;  // set before the thread starts
  bool _mark_thread_end = false;  // set before the thread starts
  std::atomic<bool> _thread_ended{false};

 private:
  std::mutex _mutex;
  std::condition_variable _cv;
};

// A task that raises does not end the thread either.
TEST(BkgThread, RunsItsTaskUntilStopped) {
  ProbeTask task;
  task._throw = true;
  task._mark_thread_end = true;
  mppi::BkgThreadWin32 thread;
  thread.stop();  // never started: returns at once
  EXPECT_FALSE(thread.is_running());
  thread.set_task(&task);
  ASSERT_EQ(thread.start(), 0);
  EXPECT_EQ(thread.start(), 0);  // already running
  EXPECT_TRUE(wait_until([&] { return task._nbr_runs >= 3; }));
  // Woken from its 50 ms wait, the thread leaves long before the 4 s after
  // which a stop gives up: the stop returns once the thread has ended.
  thread.stop();
  EXPECT_TRUE(task._thread_ended);
  EXPECT_FALSE(thread.is_running());
  const int nbr_runs = task._nbr_runs;
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(task._nbr_runs, nbr_runs);
  // Started again.
  ASSERT_EQ(thread.start(), 0);
  EXPECT_TRUE(wait_until([&] { return task._nbr_runs > nbr_runs; }));
}

// Without a thread the plug-in works on, only without background tasks.
TEST(BkgThread, StartFailsWhenNoThreadCanBeMade) {
  ProbeTask task;
  mppi::BkgThreadWin32 thread;
  thread.set_task(&task);
  win32test::inject_failure("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(thread.start(), -1);
  EXPECT_FALSE(thread.is_running());
  thread.stop();
  EXPECT_EQ(thread.start(), 0);
  EXPECT_TRUE(wait_until([&] { return task._nbr_runs >= 1; }));
}

// A task that runs longer than the 4 s of a stop: stop returns before the
// thread has left, and join waits for it.
TEST(BkgThread, StopGivesUpAfterFourSecondsAndJoinWaits) {
  ProbeTask task;
  task._block = true;
  mppi::BkgThreadWin32 thread;
  thread.set_task(&task);
  ASSERT_EQ(thread.start(), 0);
  ASSERT_TRUE(wait_until([&] { return task._running.load(); }));
  const auto stop_start = Clock::now();
  thread.stop();
  const double stop_s = seconds_since(stop_start);
  EXPECT_GE(stop_s, 3.9);
  EXPECT_LT(stop_s, testsupport::kHangSeconds) << "the stop never gave up";
  EXPECT_TRUE(task._running);
  EXPECT_FALSE(thread.is_running());
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    task.release();
  });
  thread.join();
  EXPECT_FALSE(task._running);
  releaser.join();
  EXPECT_EQ(task._nbr_runs, 1);
}

// Tasks come and go while the thread runs the list; a removed task is not
// running any more once remove_last has returned.
TEST(BkgContainer, ChangesWhileTheThreadRunsTheList) {
  ProbeTask first, second;
  mppi::BkgContainer container;
  EXPECT_EQ(container.get_nbr_tasks(), 0);
  container.remove_last();  // nothing to remove
  container.add(&first);
  mppi::BkgThreadWin32 thread;
  thread.set_task(&container);
  ASSERT_EQ(thread.start(), 0);
  for (int round = 0; round < 200; ++round) {
    container.add(&second);
    if (round % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    container.remove_last();
    ASSERT_FALSE(second._running);
  }
  EXPECT_TRUE(wait_until([&] { return first._nbr_runs >= 2; }));
  EXPECT_EQ(container.get_nbr_tasks(), 1);
  // The list runs in order.
  thread.stop();
  thread.join();
  const int nbr_first = first._nbr_runs;
  container.add(&second);
  container.process();
  EXPECT_EQ(first._nbr_runs, nbr_first + 1);
}

}  // namespace
