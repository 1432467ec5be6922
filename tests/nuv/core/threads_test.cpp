/*
 * Tests ThreadBase, the static helpers of ThreadMgr, COM apartment rules, LocalUseOle and
 * TimerReliable on Windows. GatedThread's body stores its thread id, counts its run and then
 * blocks on a ThreadSync until the test signals it. This lets a test hold a thread that is
 * started, running or ended. LogCapture collects log entries, so tests can check the exact level
 * and text of each entry. win32test::inject_failure makes the named Windows call fail with a
 * chosen error code. Many bodies run on a fresh std::thread, because priority, name, affinity and
 * COM state belong to the calling thread.
 */
#include <gtest/gtest.h>
#include <win32_testing.h>
#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "log_capture.h"
#include "nuv/sys/ThreadBase.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/sys/win32/LocalUseOle.h"
#include "thread_waits.h"

using nuv::sys::ThreadBase;
using nuv::sys::ThreadMgr;
using nuv::sys::ThreadSync;
using nuv_test::LogCapture;

namespace {

// A thread whose body waits for `release` and counts its runs; a local
// object of the body reports when the body's stack is unwound.
class GatedThread : public ThreadBase {
 public:
  // Declared before release, which binds to it when no outside ThreadSync is passed.
  ThreadSync own_release;
  // When an outside ThreadSync is given, deleting the thread object leaves the gate that the body
  // waits on in place.
  ThreadSync& release;  // may outlive the object
  explicit GatedThread(ThreadSync* outside = nullptr) : release(outside ? *outside : own_release) {}
  thread_waits::Count runs;
  std::atomic<bool>* unwound = nullptr;  // set when the body's stack unwinds
  // Stays 0 until the body stores its id. It is stored before the run is counted, so a test that
  // has seen the run can read it.
  std::atomic<unsigned> body_thread_id{0};

 protected:
  void run() override {
    // The destructor sets the flag, so the flag shows whether the body's locals were destroyed.
    // The pointer is copied at entry, so the object is not read later.
    struct Unwind {
      std::atomic<bool>* flag;
      ~Unwind() {
        if (flag) *flag = true;
      }
    } unwind{unwound};
    body_thread_id = ThreadMgr::get_current_thread_id();
    // Once the run is counted the object may go at any moment (a test
    // deleting a running thread): the gate is taken from it before.
    ThreadSync& gate = release;
    runs.add();
    // Blocks until the gate is signalled.
    gate.wait(-1);
  }
};

// Formats the value as uppercase hex with no prefix or leading zeros (0x1A2B gives "1A2B"), to
// match ids that logs print after "0x".
std::string hex(uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(value));
  return text;
}

}  // namespace

TEST(ThreadBase, RunsOnlyAfterStartAndJoinsWithTimeOut) {
  LogCapture log;
  GatedThread thread;
  // The pause gives a thread that started too early time to run. A count of 0 then shows that the
  // body waits for start.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(thread.runs.get(), 0);
  EXPECT_EQ(thread.start(), 0);
  ASSERT_TRUE(thread.runs.wait_for(1)) << "the body never ran";
  EXPECT_EQ(thread.body_thread_id.load(), thread.get_thread_id());

  // A zero time-out on a running thread returns false and logs a single entry at level 3.
  EXPECT_FALSE(thread.wait_for_death(0));
  auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 3);
  EXPECT_TRUE(entries[0].message.starts_with("wait_for_death(): timeout for thread 0x")) << entries[0].message;

  thread.release.signal();
  EXPECT_TRUE(thread.wait_for_death(-1));
  // A thread that has ended returns true even with a zero time-out, and no time-out entry is
  // logged.
  EXPECT_TRUE(thread.wait_for_death(0));  // ended: no time-out
  EXPECT_TRUE(log.take().empty());
}

TEST(ThreadBase, DestroyingAnEndedThreadNeitherLogsNorKills) {
  LogCapture log;
  {
    GatedThread thread;
    thread.start();
    thread.release.signal();
    ASSERT_TRUE(thread.wait_for_death(testsupport::hang_seconds_left()));
  }
  { GatedThread never_started; }
  EXPECT_TRUE(log.take().empty());
}

TEST(ThreadBase, DestroyingARunningThreadKillsIt) {
  LogCapture log;
  std::atomic<bool> unwound{false};
  ThreadSync never;  // the body's members are gone before the base kills it
  auto* thread = new GatedThread(&never);
  thread->unwound = &unwound;
  thread->start();
  ASSERT_TRUE(thread->runs.wait_for(1)) << "the body never ran";
  unsigned caller = ThreadMgr::get_current_thread_id();
  EXPECT_FALSE(unwound.load());
  // The body is still blocked, so the destructor logs at level 3 and then kill logs at level 4.
  delete thread;
  EXPECT_TRUE(unwound.load());  // the body was gone before the object was freed

  auto entries = log.take();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, 3);
  EXPECT_EQ(entries[0].message, "dtor(): Thread still running, kill required.");
  EXPECT_EQ(entries[1].level, 4);
  // The message names the killing thread first, which is the caller here, and then the thread it
  // killed.
  EXPECT_TRUE(entries[1].message.starts_with("kill(): thread 0x" + hex(caller) + " murdered thread 0x"))
      << entries[1].message;
}

TEST(ThreadBase, FailuresAreReportedWithTheirTexts) {
  LogCapture log;
  // With CreateThread failing, the GatedThread constructor throws, so ADD_FAILURE is never
  // reached.
  win32test::inject_failure("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
  try {
    GatedThread thread;
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nuv::sys::ThreadBase::ThreadBase(): Cannot create thread.");
  }
  EXPECT_EQ(log.messages(), std::vector<std::string>{"ctor(): Cannot create thread."});

  GatedThread thread;
  win32test::inject_failure("ResumeThread", ERROR_INVALID_HANDLE);
  // A failed resume returns a nonzero code without logging. Starting again then succeeds, so the
  // failed start left the thread startable.
  EXPECT_EQ(thread.start(), -2979);
  EXPECT_TRUE(log.take().empty());
  ASSERT_EQ(thread.start(), 0);

  win32test::inject_failure("TerminateThread", ERROR_ACCESS_DENIED);
  // The failed kill logs at level 2 with the caller's id, the target and the injected error as
  // eight hex digits.
  thread.kill();
  auto entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 2);
  EXPECT_TRUE(entries[0].message.starts_with("kill(): thread 0x" + hex(ThreadMgr::get_current_thread_id()) +
                                             " failed to murder thread 0x"));
  EXPECT_TRUE(entries[0].message.ends_with(". Returned Windows error code 0x00000005.")) << entries[0].message;

  win32test::inject_failure("WaitForSingleObject", ERROR_INVALID_HANDLE);
  // A failed wait returns false and logs the error. The thread is still running, so it is released
  // and joined below.
  EXPECT_FALSE(thread.wait_for_death(1));
  entries = log.take();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, 2);
  EXPECT_TRUE(entries[0].message.starts_with("wait_for_death(): Failed for thread 0x"));
  EXPECT_TRUE(entries[0].message.ends_with(". Returned Windows error code 0x00000006."));

  // Ending the body here means the destructor at scope end finds an ended thread and needs no
  // kill.
  thread.release.signal();
  EXPECT_TRUE(thread.wait_for_death(testsupport::hang_seconds_left()));
}

TEST(ThreadMgr, IdentifiersSleepAndYield) {
  EXPECT_EQ(ThreadMgr::get_current_thread_id(), GetCurrentThreadId());
  EXPECT_EQ(ThreadMgr::get_invalid_thread_id(), 0u);
  auto start = std::chrono::steady_clock::now();
  // 0.0001 s is 0.1 ms, and it is taken as a full millisecond.
  ThreadMgr::sleep(0.0001);  // taken up to a whole millisecond
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1));
  ThreadMgr::sleep(0);
  ThreadMgr::sleep(-3);  // a caller error, taken as 0
  ThreadMgr::yield();
}

TEST(ThreadMgr, PrioritiesByTheSignOfTheRequest) {
  std::thread([] {
    struct Case {
      int request;
      int priority;
    } cases[] = {{-7, THREAD_PRIORITY_LOWEST}, {5, THREAD_PRIORITY_TIME_CRITICAL}, {0, THREAD_PRIORITY_NORMAL}};
    for (const auto& c : cases) {
      EXPECT_EQ(ThreadMgr::set_priority(c.request), 0);
      EXPECT_EQ(GetThreadPriority(GetCurrentThread()), c.priority) << c.request;
    }
    LogCapture log;
    win32test::inject_failure("SetThreadPriority", ERROR_ACCESS_DENIED);
    // A failed set returns a nonzero code and logs the handle it used together with the Windows
    // error.
    EXPECT_EQ(ThreadMgr::set_priority(1), -2946);
    auto entries = log.take();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "set_priority(): failed on handle 0xFFFFFFFFFFFFFFFE. Returned Windows error code "
                                  "0x00000005.");
  }).join();
}

TEST(ThreadMgr, ProcessorsAreTheBitsOfTheAffinityMask) {
  DWORD_PTR process_mask = 0, system_mask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask));
  // The count is the number of set bits in the mask, so a mask of 0b1011 counts 3.
  EXPECT_EQ(ThreadMgr::count_processors(), __builtin_popcountll(process_mask));
  // Runs only when processors 0, 1 and 3 are all in the process mask. The count then follows the
  // calling thread's narrowed affinity and is 3, even if the process has more processors.
  if ((process_mask & 0b1011) == 0b1011) {
    std::thread([] {
      ASSERT_NE(SetThreadAffinityMask(GetCurrentThread(), 0b1011), 0u);
      EXPECT_EQ(ThreadMgr::count_processors(), 3);
    }).join();
  }
  win32test::inject_failure("GetProcessAffinityMask", ERROR_ACCESS_DENIED);
  // When the mask cannot be read, the count falls back to 1.
  EXPECT_EQ(ThreadMgr::count_processors(), 1);
}

TEST(ThreadMgr, ThreadNamesPassThroughTheAnsiCodePage) {
  struct Case {
    const char* utf8;
    const char16_t* seen;
  } cases[] = {{"nuv.task.Clock", u"nuv.task.Clock"},
               {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC", u"Gr\u00FC\u00DFe \u20AC"},
               {"\xE5\x90\x8D" "A", u"\u540D" "A"},  // the ANSI code page, UTF-8, holds every character
               {"B\xE4" "A", u"B\uFFFD" "A"}};      // bytes that are no UTF-8
  // Each name is set on a new thread and read back from Windows as UTF-16, so the cases do not
  // affect each other.
  for (const auto& c : cases) {
    std::thread([&] {
      ThreadMgr::set_thread_name(c.utf8);
      PWSTR name = nullptr;
      ASSERT_EQ(GetThreadDescription(GetCurrentThread(), &name), S_OK);
      EXPECT_EQ(std::u16string(name), std::u16string(c.seen)) << c.utf8;
      std::free(name);
    }).join();
  }
}

TEST(ThreadMgr, ExceptionFilterHook) {
  // With no filter installed the call returns 0. Setting nullptr later brings that back.
  EXPECT_EQ(nuv::sys::call_seh_filter(nullptr), 0);
  nuv::sys::set_seh_filter([](_EXCEPTION_POINTERS*) { return 1; });
  EXPECT_EQ(nuv::sys::call_seh_filter(nullptr), 1);
  nuv::sys::set_seh_filter(nullptr);
  EXPECT_EQ(nuv::sys::call_seh_filter(nullptr), 0);
}

TEST(Apartments, WindowsAnswersPerThread) {
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // A repeat in the same mode returns S_FALSE and still needs its own CoUninitialize. The mode
    // changes below are refused and need none.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
    // Two uninitialize calls balance the S_OK call and the S_FALSE call.
    CoUninitialize();
    CoUninitialize();
    // OleInitialize joins the single-threaded apartment, so the later apartment-threaded
    // CoInitializeEx returns S_FALSE. Each of the three successful calls is undone by its matching
    // kind.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    OleUninitialize();
    OleUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // nothing left over
    CoUninitialize();
  }).join();
  // Every thread has an apartment of its own.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
}

TEST(LocalUseOle, InitialisesForItsLifetime) {
  std::thread([] {
    LogCapture log;
    {
      // The inner object on the same thread also counts as initialised. Each object releases OLE
      // when it goes.
      nuv::sys::win32::LocalUseOle outer(true);
      EXPECT_TRUE(outer.is_initialised());
      nuv::sys::win32::LocalUseOle inner(true);  // already initialised: fine
      EXPECT_TRUE(inner.is_initialised());
    }
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // both released OLE
    {
      // The thread is now in the multithreaded apartment, so OleInitialize fails. With false the
      // object only records the failure; with true the constructor throws. Both log the same
      // entry.
      nuv::sys::win32::LocalUseOle refused(false);
      EXPECT_FALSE(refused.is_initialised());
      EXPECT_THROW(nuv::sys::win32::LocalUseOle strict(true), std::runtime_error);
    }
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"ctor(): OleInitialize() failed. Returned code -2147417850.",
                                                        "ctor(): OleInitialize() failed. Returned code -2147417850."}));
    // Balances the CoInitializeEx above.
    CoUninitialize();
  }).join();
}

// Taken as the program starts, before anything reads the process clock.
const auto g_program_start = std::chrono::steady_clock::now();

TEST(TimerReliable, CountsSecondsFromItsCreation) {
  // Earlier cases of this process may have made the clock and moved the
  // stand-in clocks: from its creation it counts no more than the real time
  // since the program started and every move.
  auto start = std::chrono::steady_clock::now();
  // The first use here may create the timer, which counts from its creation.
  double first = nuv::sys::TimerReliable::use_instance().get();
  // The upper bound for the first reading is the real time since the program started plus every
  // earlier move of the clock.
  double since_program = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_program_start).count() +
                         double(win32test::clock_offset_ms()) / 1000.0;
  // Moves the clock the timer reads forward by 1500 ms without waiting.
  win32test::advance_clock_ms(1500);
  double later = nuv::sys::TimerReliable::use_instance().get();
  double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(first, 0.0);
  EXPECT_LE(first, since_program + 0.001);
  // In whole milliseconds: two readings far from zero differ by a hair less
  // than 1.5 in doubles.
  EXPECT_GE(std::llround((later - first) * 1000.0), 1500);
  // The readings differ by at most 1.5 s plus the real time that passed, plus 2 ms of slack.
  EXPECT_LE(later - first, 1.5 + real + 0.002);
  // Scaling the reading to milliseconds and rounding gives back the same value, so readings come
  // in whole milliseconds.
  EXPECT_EQ(later * 1000.0, double(int64_t(later * 1000.0 + 0.5)));  // whole milliseconds
}
