/*
 * Tests the thread calls: creation suspended and resumed, _beginthreadex, termination of a blocked
 * thread, failures injected through win32test, affinity masks, thread-local slots and thread
 * names. Several tests share count_run and Counter. The body counts its run, blocks on the gate
 * when one is set, and returns 42, so a test can tell whether the body has run and which exit code
 * came back.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <win32_testing.h>

#include <atomic>
#include <string>

#include "thread_waits.h"

namespace {

struct Counter {
  // The counter is atomic because the body's thread writes it while the test's thread reads it.
  std::atomic<int> runs{0};
  HANDLE gate = nullptr;  // a semaphore the body waits on, when set
};

DWORD WINAPI count_run(LPVOID raw) {
  auto* c = static_cast<Counter*>(raw);
  c->runs.fetch_add(1);
  if (c->gate) WaitForSingleObject(c->gate, INFINITE);
  return 42;
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  Counter counter;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, count_run, &counter, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(thread), id);
  // While suspended, a 50 ms wait times out, runs stays 0, and the exit code reads STILL_ACTIVE.
  EXPECT_EQ(WaitForSingleObject(thread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(counter.runs.load(), 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

  // ResumeThread returns the previous suspend count, which is 1 for a thread created suspended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(counter.runs.load(), 1);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  // A second close of the same handle fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

unsigned __stdcall crt_body(void* raw) {
  static_cast<std::atomic<int>*>(raw)->fetch_add(1);
  return 7;
}

TEST(Threads, RuntimeThreadCreationAndExitCode) {
  std::atomic<int> runs{0};
  unsigned id = 0;
  // _beginthreadex returns an integer, so it is cast to HANDLE. CREATE_SUSPENDED keeps runs at 0
  // for the check below.
  auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, crt_body, &runs, CREATE_SUSPENDED, &id));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(runs.load(), 0);
  ResumeThread(handle);
  ASSERT_EQ(WaitForSingleObject(handle, testsupport::hang_ms_left()), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(handle, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(runs.load(), 1);
  CloseHandle(handle);
}

TEST(Threads, TerminateEndsABlockedThreadWithItsCode) {
  Counter counter;
  counter.gate = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, count_run, &counter, 0, nullptr);
  // Polling until the body has counted its run shows it has started and is blocked on the gate.
  // The 20 ms timeout then shows it is still running.
  ASSERT_TRUE(thread_waits::poll_until([&] { return counter.runs.load() != 0; })) << "the thread never ran";
  EXPECT_EQ(WaitForSingleObject(thread, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateThread(thread, 0xFFFFFFFF));
  ASSERT_EQ(WaitForSingleObject(thread, testsupport::hang_ms_left()), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  // The exit code is the one passed to TerminateThread, not 42, since the body never returned.
  EXPECT_EQ(code, 0xFFFFFFFFu);
  CloseHandle(thread);
  CloseHandle(counter.gate);
}

TEST(Threads, InjectedFailuresAnswerLikeWindows) {
  win32test::inject_failure("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
  Counter counter;
  // Each failure injected here hits a single call: the next call to the same function succeeds.
  EXPECT_EQ(CreateThread(nullptr, 0, count_run, &counter, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

  win32test::inject_failure("SetThreadPriority", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));

  win32test::inject_failure("ResumeThread", ERROR_INVALID_HANDLE);
  HANDLE thread = CreateThread(nullptr, 0, count_run, &counter, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
  // The failed resume left the suspend count at 1, so this resume returns 1 and the thread runs.
  EXPECT_EQ(ResumeThread(thread), 1u);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

TEST(Threads, AffinityAndProcessorMask) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_NE(process, 0u);
  // The process mask must be a subset of the system mask.
  EXPECT_EQ(process & ~system, 0u);
  DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), process);
  // Setting the thread's mask returns its previous one, expected to equal the process mask. A zero
  // mask is refused with 0.
  EXPECT_EQ(previous, process);
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
}

DWORD WINAPI read_tls(LPVOID raw) {
  DWORD index = *static_cast<DWORD*>(raw);
  // The exit code is 1 when this thread's slot at `index` reads null.
  return TlsGetValue(index) == nullptr ? 1 : 0;
}

TEST(Threads, TlsIsPerThreadAndForgottenWhenFreed) {
  DWORD index = TlsAlloc();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  int value = 5;
  ASSERT_TRUE(TlsSetValue(index, &value));
  EXPECT_EQ(TlsGetValue(index), &value);
  HANDLE thread = CreateThread(nullptr, 0, read_tls, &index, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 1u) << "another thread sees its own empty slot";
  CloseHandle(thread);
  ASSERT_TRUE(TlsFree(index));
  // A slot allocated after the free reads null. Once that slot is freed too, setting a value in it
  // fails.
  DWORD again = TlsAlloc();
  EXPECT_EQ(TlsGetValue(again), nullptr);
  TlsFree(again);
  EXPECT_FALSE(TlsSetValue(again, &value));
}

TEST(Threads, NamesAndIdentifiers) {
  EXPECT_EQ(SetThreadDescription(GetCurrentThread(), u"velbrin-test"), S_OK);
  PWSTR name = nullptr;
  ASSERT_EQ(GetThreadDescription(GetCurrentThread(), &name), S_OK);
  EXPECT_EQ(std::u16string(name), u"velbrin-test");
  // The name given back by GetThreadDescription is released with free once it has been compared.
  free(name);
  EXPECT_NE(GetCurrentThreadId(), 0u);
  EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

}  // namespace
