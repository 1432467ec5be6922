/*
 * Tests Mutex, CritSec, RwLock and ThreadSync, both their behaviour across threads and the texts
 * they throw and log on misuse or injected Win32 failures. error_text turns a thrown runtime_error
 * into its message. wait_blocked polls /proc until a thread sleeps in the kernel. Probe starts a
 * thread that takes and releases a mutex and then signals a ThreadSync, so a test can ask whether
 * that thread got in within a time. Failures are armed with win32test::inject_failure just before
 * the construction or call that should see them, and LogCapture collects what the library logs.
 */
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>
#include <win32_testing.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/CritSec.h"
#include "nuv/sys/Mutex.h"
#include "nuv/sys/RwLock.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/sys/win32/timeout_ms.h"
#include "thread_waits.h"

using nuv::sys::CritSec;
using nuv::sys::Mutex;
using nuv::sys::RwLock;
using nuv::sys::ThreadSync;
using nuv_test::LogCapture;

namespace {

// Returns the what() of a std::runtime_error thrown by the action, or a fixed marker when nothing
// is thrown; other exception types pass through to the test.
std::string error_text(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

// Waits until the thread sleeps in the kernel, as a thread blocked on a lock
// does (the process's own view of its threads); false after a hang.
bool wait_blocked(pid_t thread) {
  // Rereads the thread's stat file under /proc/self/task on each pass until the shared hang
  // deadline runs out.
  const auto limit = testsupport::hang_deadline();
  while (std::chrono::steady_clock::now() < limit) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state follows the name, which is in parentheses.
    const size_t name_end = text.rfind(')');
    // The state letter sits two characters after the last ')', with a space in between; rfind
    // finds the closing parenthesis even if the thread name itself holds one. 'S' is an
    // interruptible sleep.
    if (name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S') return true;
    // A 1 ms pause between reads keeps the poll from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Another thread that takes the mutex and lets it go again.
class Probe {
 public:
  // The thread starts in the initialiser list; _done is declared before _thread, so it is
  // constructed before the thread can signal it.
  explicit Probe(Mutex& mutex)
      : _thread([this, &mutex] {
          mutex.lock();
          mutex.unlock();
          _done.signal();
        }) {}
  // Joining in the destructor blocks until the probe thread has had the mutex, so the mutex must
  // be released before a Probe goes out of scope.
  ~Probe() { _thread.join(); }
  // True when the other thread got the mutex within `seconds`.
  bool entered(double seconds) { return !_done.wait(seconds); }

 private:
  ThreadSync _done;
  std::thread _thread;
};

}  // namespace

TEST(Mutex, SecondLockByHolderThrowsAndLeavesItHeldOnce) {
  LogCapture log;
  Mutex mutex;
  mutex.lock();
  // The thrown text carries the class-qualified name; the log entry at level 2, checked below,
  // carries only the method part.
  EXPECT_EQ(error_text([&] { mutex.lock(); }), "nuv::sys::Mutex::lock(): Mutex already locked by this thread.");
  auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 2);
  EXPECT_EQ(entries[0].message, "lock(): Mutex already locked by this thread.");
  // __DATE__ is the test's own compile date, so this expects the library's entry to carry the same
  // date string after its file path.
  EXPECT_NE(entries[0].source.find("win32/Mutex.cpp, " __DATE__), std::string::npos) << entries[0].source;

  // Held exactly once: one unlock lets another thread in.
  std::atomic<bool> other_locked{false};
  std::thread other([&] {
    mutex.lock();
    other_locked = true;
    mutex.unlock();
  });
  // The pause gives the other thread time to reach lock(); it must still be blocked, because the
  // failed second lock left the mutex held.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(other_locked.load());
  // A single unlock lets the other thread in, which shows the failed lock added no second hold.
  mutex.unlock();
  other.join();
  EXPECT_TRUE(other_locked.load());
}

TEST(Mutex, UnlockWithoutLockThrowsAndReleasesNothing) {
  LogCapture log;
  Mutex mutex;
  EXPECT_EQ(error_text([&] { mutex.unlock(); }), "nuv::sys::Mutex::unlock(): Mutex not locked.");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"unlock(): Mutex not locked."});

  // A thread that does not hold the mutex cannot release the holder's lock.
  mutex.lock();
  std::string stray;
  // An unlock from a thread that does not hold the mutex throws the same "not locked" text; the
  // Probe below then shows the holder's lock is still in force.
  std::thread([&] { stray = error_text([&] { mutex.unlock(); }); }).join();
  EXPECT_EQ(stray, "nuv::sys::Mutex::unlock(): Mutex not locked.");
  Probe probe(mutex);
  // 0.05 s is the window in which the probe must stay out; the later 10 s only bounds a hang.
  EXPECT_FALSE(probe.entered(0.05));
  mutex.unlock();
  EXPECT_TRUE(probe.entered(10));
}

TEST(Mutex, InitialisationFailureThrowsTheInitMessage) {
  win32test::inject_failure("InitializeCriticalSectionAndSpinCount", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(error_text([] { Mutex m; }),
            "nuv::sys::Mutex::Mutex_init(): Exception during InitializeCriticalSection(), code 00000008.");
  win32test::inject_failure("InitializeCriticalSectionAndSpinCount", ERROR_NOT_ENOUGH_MEMORY);
  // RwLock construction fails with the Mutex_init message, so it goes through the same
  // critical-section initialisation.
  EXPECT_EQ(error_text([] { RwLock l; }),
            "nuv::sys::Mutex::Mutex_init(): Exception during InitializeCriticalSection(), code 00000008.");
  win32test::inject_failure("CreateSemaphore", ERROR_NOT_ENOUGH_MEMORY);
  // A failure that comes later, at the semaphore, gets RwLock's own message and error code.
  EXPECT_EQ(error_text([] { RwLock l; }), "nuv::sys::RwLock::RwLock(): Cannot create semaphore, code 00000008.");
  RwLock works;  // nothing left behind by the failures
  works.lock_write();
  works.unlock_write();
}

TEST(CritSec, LocksOnceAndUnlocksOnlyWhatItHolds) {
  LogCapture log;
  Mutex mutex;
  { CritSec idle(mutex, false); }  // never locked: the destructor does nothing
  {
    CritSec scope(mutex, false);
    scope.lock();
    scope.lock();  // locks the mutex once
    Probe probe(mutex);
    EXPECT_FALSE(probe.entered(0.05));
    // One unlock releases the mutex, matching the single lock taken by the two lock() calls.
    scope.unlock();
    EXPECT_TRUE(probe.entered(10));
    scope.unlock();  // not held: nothing
  }
  {
    std::unique_ptr<Probe> probe;
    {
      // With the default argument the scope locks at once, and its destructor releases the mutex:
      // the probe stays out inside the block and gets in after it.
      CritSec scope(mutex);
      probe = std::make_unique<Probe>(mutex);
      EXPECT_FALSE(probe->entered(0.05));
    }
    EXPECT_TRUE(probe->entered(10));
  }
  // Repeated lock() and unlock() calls on a CritSec log nothing.
  EXPECT_TRUE(log.take().empty());
}

TEST(ThreadSync, SignalCountsAndZeroWaits) {
  ThreadSync sync;
  // Zero and negative counts add nothing, as the zero-length wait below shows.
  sync.signal(0);
  sync.signal(-5);
  EXPECT_TRUE(sync.wait(0));  // nothing to take: timed out
  // A count of 3 lets exactly three waits succeed; the fourth times out.
  sync.signal(3);
  EXPECT_FALSE(sync.wait(0));
  EXPECT_FALSE(sync.wait(0));
  EXPECT_FALSE(sync.wait(0));
  EXPECT_TRUE(sync.wait(0));
}

TEST(ThreadSync, UnlimitedWaitEndsWithTheSignal) {
  ThreadSync sync;
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sync.signal();
  });
  // -1 waits without a limit; false means the signal ended the wait, not a timeout.
  EXPECT_FALSE(sync.wait(-1));
  signaller.join();
}

TEST(ThreadSync, TimeOutsRoundToWholeMilliseconds) {
  using nuv::sys::win32::timeout_ms;
  struct Case {
    double seconds;
    DWORD ms;
  } cases[] = {{-1, INFINITE}, {-0.001, INFINITE}, {0, 0},          {0.0004, 0},
               {0.0005, 1},    {0.0015, 2},        {1.5, 1500},     {4e6, 4000000000u},
               {5e6, INFINITE - 1}};
  // Negative seconds mean no limit. Other values round to the nearest millisecond with halves
  // going up, so 0.0015 s gives 2. Values too large for a DWORD clamp to INFINITE - 1, so a finite
  // wait stays finite: 5e6 s is 5e9 ms, above the 32-bit range.
  for (const auto& c : cases) EXPECT_EQ(timeout_ms(c.seconds), c.ms) << c.seconds;

  ThreadSync sync;
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(sync.wait(0.05));
  // A timed wait returns no earlier than its timeout.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(ThreadSync, FailuresAreLoggedWithTheirCodes) {
  LogCapture log;
  win32test::inject_failure("CreateSemaphore", ERROR_NOT_ENOUGH_MEMORY);
  // The thrown text and the logged text differ; only the log carries the Windows error code, in
  // hex.
  EXPECT_EQ(error_text([] { ThreadSync s; }), "nuv::sys::ThreadSyncImpl::ctor(): Cannot create event.");
  EXPECT_EQ(log.messages(),
            std::vector<std::string>{"ctor(): Cannot create semaphore. Returned Windows error code 0x00000008."});

  ThreadSync sync;
  sync.signal(123456789);
  sync.signal(1);  // past the maximum count
  auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 2);
  EXPECT_TRUE(entries[0].message.starts_with("signal(): Cannot release sempaphore (handle 0x"));
  EXPECT_TRUE(entries[0].message.ends_with("). Returned Windows error code 0x0000012A.")) << entries[0].message;
  // The failed release is logged but not thrown, and the count from the earlier signal is still
  // there for a wait.
  EXPECT_FALSE(sync.wait(0));

  win32test::inject_failure("WaitForSingleObject", ERROR_INVALID_HANDLE);
  // An injected wait failure throws, and the log entry gives the handle and the code.
  EXPECT_EQ(error_text([&] { sync.wait(1); }), "nuv::sys::ThreadSyncImpl::wait(): wait failed.");
  entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].message.starts_with("wait(): wait failed on handle 0x"));
  EXPECT_TRUE(entries[0].message.ends_with(". Returned Windows error code 0x00000006."));
}

TEST(RwLock, ReadersShareAndAWaitingWriterStopsNewReaders) {
  RwLock lock;
  std::mutex order_mutex;
  std::vector<std::string> order;
  auto note = [&](const char* what) {
    std::lock_guard<std::mutex> guard(order_mutex);
    order.push_back(what);
  };

  lock.lock_read();
  lock.lock_read();  // a second reader thread would get in too; here the same one
  // One unlock_read of the two leaves one read hold, which the writer must wait for.
  lock.unlock_read();

  // Each of the other threads can only block on the lock.
  thread_waits::Count writer_id, late_reader_id;
  std::thread writer([&] {
    // The kernel thread id lets wait_blocked find this thread in /proc; Count lets the main thread
    // wait until the id is set.
    writer_id.set(gettid());
    lock.lock_write();
    note("writer in");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    note("writer out");
    lock.unlock_write();
  });
  EXPECT_TRUE(writer_id.wait_for(1)) << "the writer never started";
  // The writer must already be asleep in the kernel before the late reader starts, so the late
  // reader arrives while a writer is waiting.
  EXPECT_TRUE(wait_blocked(writer_id.get())) << "the writer waits for the reader";

  std::thread late_reader([&] {
    late_reader_id.set(gettid());
    lock.lock_read();
    note("late reader in");
    lock.unlock_read();
  });
  EXPECT_TRUE(late_reader_id.wait_for(1)) << "the late reader never started";
  // The new reader blocks behind the waiting writer even though only a reader holds the lock.
  EXPECT_TRUE(wait_blocked(late_reader_id.get())) << "the late reader waits for the writer";
  {
    std::lock_guard<std::mutex> guard(order_mutex);
    EXPECT_TRUE(order.empty());  // neither the writer nor the late reader got in
  }
  // This is noted before the unlock, so it must come first in the order.
  note("first reader out");
  lock.unlock_read();
  writer.join();
  late_reader.join();
  // The writer goes before the reader that arrived after it.
  EXPECT_EQ(order, (std::vector<std::string>{"first reader out", "writer in", "writer out", "late reader in"}));
}

TEST(RwLock, WritersExcludeEveryoneUnderLoad) {
  RwLock lock;
  std::atomic<int> readers_inside{0};
  std::atomic<int> writers_inside{0};
  std::atomic<bool> violated{false};
  int shared_value = 0;  // written by writers only, under the write lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Threads 0 and 3 write and the other four read, each 2000 times.
        if (t % 3 == 0) {
          lock.lock_write();
          // The counters let a writer see any other writer or any reader inside the lock; violated
          // records it.
          if (writers_inside.fetch_add(1) != 0 || readers_inside.load() != 0) violated = true;
          ++shared_value;
          writers_inside.fetch_sub(1);
          lock.unlock_write();
        } else {
          lock.lock_read();
          readers_inside.fetch_add(1);
          if (writers_inside.load() != 0) violated = true;
          // The volatile read keeps the reader's access to shared_value from being optimised away.
          volatile int seen = shared_value;
          (void)seen;
          readers_inside.fetch_sub(1);
          lock.unlock_read();
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(violated.load());
  // Two writer threads each add 2000, so a lost update under the write lock would show here.
  EXPECT_EQ(shared_value, 2 * 2000);
}
