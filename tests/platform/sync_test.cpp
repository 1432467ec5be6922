/*
 * Tests the Win32 waits and locks: semaphore counts against their maximum, timed waits, waiters
 * woken one unit at a time, manual- and auto-reset events under any- and all-waits, recursive
 * critical sections, and a 128-bit compare-and-swap. Each test makes its own objects and closes
 * them, using threads only where a second party is needed. Waits that could block are bounded by
 * testsupport::hang_ms_left, so a broken wait fails the test instead of hanging it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "thread_waits.h"

namespace {

TEST(Sync, SemaphoreRefusesToPassItsMaximum) {
  HANDLE s = CreateSemaphoreA(nullptr, 0, 3, nullptr);
  ASSERT_NE(s, nullptr);
  LONG previous = -1;
  // The count goes from 0 to 2, and the previous count is reported as 0.
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  // Adding 2 to 2 would pass the maximum of 3, so it is refused and the count stays 2. The release
  // of 1 then reaches 3 and reports 2.
  EXPECT_FALSE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 2);
  // Three zero-time waits take the count from 3 to 0, so a fourth times out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // An initial count of 4 above a maximum of 3 is refused.
  EXPECT_EQ(CreateSemaphoreA(nullptr, 4, 3, nullptr), nullptr);
  CloseHandle(s);
}

TEST(Sync, WaitTimesOutAfterItsTime) {
  HANDLE s = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObjectEx(s, 60, TRUE), static_cast<DWORD>(WAIT_TIMEOUT));
  // The 55 ms lower bound leaves 5 ms of slack under the 60 ms timeout.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
  CloseHandle(s);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Sync, EachReleaseWakesOneWaiter) {
  HANDLE s = CreateSemaphoreA(nullptr, 0, 100, nullptr);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      // The wait is bounded, so a waiter left unwoken by a lost release ends instead of blocking
      // join forever.
      if (WaitForSingleObject(s, testsupport::hang_ms_left()) == WAIT_OBJECT_0) passed.fetch_add(1);
    });
  ReleaseSemaphore(s, 3, nullptr);
  EXPECT_TRUE(thread_waits::poll_until([&] { return passed.load() >= 3; })) << "a release woke no waiter";
  // After three have passed, the pause gives the fourth waiter time to pass by mistake. Only three
  // units were released, so the count must stay exactly 3.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(passed.load(), 3);
  // The fourth unit frees the last waiter, which join needs.
  ReleaseSemaphore(s, 1, nullptr);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(passed.load(), 4);
  CloseHandle(s);
}

TEST(Sync, EventsAndWaitingOnSeveral) {
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE both[2] = {manual, automatic};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(automatic);
  // WAIT_OBJECT_0 + 1 is the index of `automatic` in `both`. Passing this wait consumes the
  // auto-reset signal.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  EXPECT_EQ(WaitForSingleObject(automatic, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "auto-reset consumed";
  SetEvent(manual);
  // With only `manual` set, a wait for all times out.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "all: one missing";
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(automatic);
  });
  // The wait for all succeeds once the other thread sets `automatic`, and reports WAIT_OBJECT_0.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, testsupport::hang_ms_left()), static_cast<DWORD>(WAIT_OBJECT_0));
  setter.join();
  // The wait for all consumed `automatic` but leaves `manual` set.
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "manual stays set";
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(manual);
  CloseHandle(automatic);
}

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOthers) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 1000));
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // Each Enter by the owner adds to RecursionCount, so two Leave calls are needed below before
  // others can enter.
  EXPECT_EQ(cs.RecursionCount, 2);
  std::atomic<bool> other_got_in{false};
  std::thread other([&] {
    // The other thread is joined while this one still owns the section, so TryEnter must fail
    // throughout.
    if (TryEnterCriticalSection(&cs)) {
      other_got_in = true;
      LeaveCriticalSection(&cs);
    }
  });
  other.join();
  EXPECT_FALSE(other_got_in.load());
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);

  long counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& w : workers) w.join();
  // Four threads times 10000 increments gives 40000 only if no increment overlapped another.
  EXPECT_EQ(counter, 40000);
  DeleteCriticalSection(&cs);
}

TEST(Sync, DoubleWidthCompareAndSwap) {
  alignas(16) LONGLONG cell[2] = {1, 2};
  LONGLONG expected[2] = {1, 2};
  // The high part 20 goes to cell[1] and the low part 10 to cell[0]. A match returns 1.
  EXPECT_EQ(InterlockedCompareExchange128(cell, 20, 10, expected), 1);
  EXPECT_EQ(cell[0], 10);
  EXPECT_EQ(cell[1], 20);
  LONGLONG stale[2] = {1, 2};
  // The stale comparand {1, 2} no longer matches, so the call returns 0 and overwrites the
  // comparand with the current {10, 20}.
  EXPECT_EQ(InterlockedCompareExchange128(cell, 0, 0, stale), 0);
  EXPECT_EQ(stale[0], 10);
  EXPECT_EQ(stale[1], 20);
}

}  // namespace
