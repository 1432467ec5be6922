// The stand-in's message side: queues, posting, sending, windows, waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "win32_testing.h"
#include "win32_testing_user.h"
#include "thread_waits.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since the given point on the steady clock, so wall-clock changes do not
// count.
long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// What recording_proc saw on one thread: each message in arrival order and the lpCreateParams
// passed with WM_CREATE.
struct Seen {
  std::vector<UINT> messages;
  LPVOID create_param = nullptr;
};
// Per thread, so the procedure records only on a thread that set it; nullptr records nothing, and
// tests that set it reset it before ending.
thread_local Seen* t_seen = nullptr;

// Answers WM_USER + 1 with twice its wparam (21 gives 42, 50 gives 100), which tests use to check
// a send's result; every other message goes to DefWindowProcW.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (t_seen) {
    t_seen->messages.push_back(message);
    if (message == WM_CREATE) t_seen->create_param = reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams;
  }
  if (message == WM_USER + 1) return static_cast<LRESULT>(wparam * 2 + GetCurrentThreadId() * 0);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Registers a class using recording_proc and answers 0 on failure; registrations last for the
// process, so each test uses its own class name.
ATOM register_test_class(const char16_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recording_proc;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc);
}

// A thread gets a queue only at its first PeekMessageW and loses it when it ends; stage steps the
// threads through 1 started, 2 may peek, 3 peeked, 4 message posted, so each check sees a known
// state.
TEST(UserStandIn, AThreadHasAQueueFromItsFirstPeek) {
  std::atomic<DWORD> id{0};
  thread_waits::Count stage;
  std::thread t([&] {
    id = GetCurrentThreadId();
    stage.set(1);
    stage.wait_for(2);
    MSG msg;
    // PM_NOREMOVE on an empty queue only creates the queue.
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    stage.set(3);
    stage.wait_for(4);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(msg.wParam, 7u);
    // A thread message carries no window.
    EXPECT_EQ(msg.hwnd, nullptr);
  });
  EXPECT_TRUE(stage.wait_for(1)) << "the thread never started";
  EXPECT_FALSE(win32test::has_message_queue(id));
  // Before the queue exists the post fails with ERROR_INVALID_THREAD_ID rather than being held.
  EXPECT_FALSE(PostThreadMessageW(id, WM_USER + 5, 7, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  stage.set(2);
  EXPECT_TRUE(stage.wait_for(3)) << "the thread never peeked";
  EXPECT_TRUE(win32test::has_message_queue(id));
  EXPECT_TRUE(PostThreadMessageW(id, WM_USER + 5, 7, 0));
  EXPECT_EQ(win32test::posted_message_count(id), 1u);
  stage.set(4);
  t.join();
  EXPECT_FALSE(win32test::has_message_queue(id));
}

TEST(UserStandIn, PeekAndGetFollowPostingOrderAndFilters) {
  MSG msg;
  // Creates this thread's queue; PostMessageW with a null window then posts to it as a thread
  // message.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  for (UINT m : {WM_USER + 3u, WM_USER + 1u, WM_APP + 0u, WM_USER + 2u}) PostMessageW(nullptr, m, m, 0);

  // Queue U+3, U+1, APP, U+2: an unfiltered peek sees U+3; the APP range removes APP, then finds
  // none; the U+1..U+2 range takes U+1, the first posted in range; the rest come out in posting
  // order.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  std::vector<UINT> rest;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) rest.push_back(msg.message);
  EXPECT_EQ(rest, (std::vector<UINT>{WM_USER + 3u, WM_USER + 2u}));
}

TEST(UserStandIn, QuitComesAfterThePostedMessages) {
  MSG msg;
  // The quit request waits behind posted messages even when made first; GetMessageW answers FALSE
  // for it with the exit code in wParam, and it comes only once.
  PostQuitMessage(3);
  PostMessageW(nullptr, WM_USER, 0, 0);
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(UserStandIn, RegisteredMessagesAndClasses) {
  // Names compare without case, so a equals b; registered ids lie in 0xC000 to 0xFFFF, and an
  // empty name gets 0.
  UINT a = RegisterWindowMessageA("nuv.test.Message");
  UINT b = RegisterWindowMessageW(u"NUV.TEST.message");
  UINT c = RegisterWindowMessageW(u"nuv.test.Other");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);

  EXPECT_NE(register_test_class(u"test_class"), 0);
  // Class names also compare without case, so this second registration fails.
  EXPECT_EQ(register_test_class(u"TEST_CLASS"), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  EXPECT_EQ(CreateWindowExW(0, u"no_such_class", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr),
            nullptr);
}

TEST(UserStandIn, MessageOnlyWindowLifecycle) {
  Seen seen;
  t_seen = &seen;
  ASSERT_NE(register_test_class(u"lifecycle"), 0);
  int param = 0;
  // HWND_MESSAGE makes a message-only window; creation sends WM_NCCREATE then WM_CREATE at once,
  // passing the last argument as lpCreateParams.
  HWND hwnd = CreateWindowExW(0, u"lifecycle", u"Hidden", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, &param);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  // Earlier tests destroy the windows they create, so this is the only one.
  EXPECT_EQ(win32test::window_count(), 1u);
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(seen.create_param, &param);

  // SetWindowLongPtrW answers the previous value, and 0 is also its failure answer, so clearing
  // the last error first tells a stored 0 from a failure.
  SetLastError(0);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 99), 1234);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 99);
  // An unknown index answers 0 and sets ERROR_INVALID_INDEX.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 4000), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 21, 0), 42);  // same thread: a direct call
  EXPECT_TRUE(PostMessageW(hwnd, WM_USER + 2, 0, 0));
  MSG msg;
  // Filtering by the window finds the post; DispatchMessageW then hands it to recording_proc.
  ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, hwnd);
  DispatchMessageW(&msg);
  EXPECT_EQ(seen.messages.back(), static_cast<UINT>(WM_USER + 2));

  PostMessageW(hwnd, WM_USER + 3, 0, 0);
  EXPECT_TRUE(DestroyWindow(hwnd));
  // WM_USER + 3 was posted but never seen; destruction itself adds only WM_DESTROY and
  // WM_NCDESTROY.
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_USER + 1, WM_USER + 2, WM_DESTROY,
                                               WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(hwnd));
  // Posting to the dead handle fails with ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // A message posted before the destruction is dropped with the window.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(seen.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  t_seen = nullptr;
}

TEST(UserStandIn, InjectedPostFailureQueuesNothing) {
  ASSERT_NE(register_test_class(u"inject"), 0);
  HWND hwnd = CreateWindowExW(0, u"inject", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  // The injected failure hits only the next PostMessage call: it fails with the given error and
  // queues nothing, and the following post succeeds.
  win32test::inject_failure("PostMessage", ERROR_NOT_ENOUGH_QUOTA);
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_EQ(win32test::posted_message_count(GetCurrentThreadId()), 0u);
  EXPECT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(win32test::posted_message_count(GetCurrentThreadId()), 1u);
  // Destroying the window also drops the message still queued for it, so the next test starts with
  // an empty queue.
  DestroyWindow(hwnd);
}

TEST(UserStandIn, MsgWaitTimesOutWakesOnPostsAndOnHandles) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  auto start = Clock::now();
  // With no handles and an empty queue the wait runs its full 50 ms; 45 leaves a little slack.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_GE(elapsed_ms(start), 45);

  DWORD self = GetCurrentThreadId();
  // The post comes from another thread 30 ms in; with no handles, WAIT_OBJECT_0 means the queue
  // woke the wait.
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostThreadMessageW(self, WM_USER, 0, 0);
  });
  // Woken by the post: a wait that runs out answers WAIT_TIMEOUT, and only a
  // hang runs out this one.
  EXPECT_EQ(
      MsgWaitForMultipleObjectsEx(0, nullptr, testsupport::hang_ms_left(), QS_ALLINPUT, MWMO_INPUTAVAILABLE),
      static_cast<DWORD>(WAIT_OBJECT_0));
  poster.join();

  // A message already seen counts as available input, but not as new input.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // MWMO_INPUTAVAILABLE counts the message the peek already saw; without it only input arriving
  // since counts, so the 20 ms wait times out.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // Initial count 1 leaves the semaphore signalled; the first wait takes that count, so the next
  // wait is woken by the posted message instead, answered as WAIT_OBJECT_0 + 1, one past the last
  // handle.
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  EXPECT_EQ(
      MsgWaitForMultipleObjectsEx(1, &semaphore, testsupport::hang_ms_left(), QS_ALLINPUT, MWMO_INPUTAVAILABLE),
      static_cast<DWORD>(WAIT_OBJECT_0));
  PostMessageW(nullptr, WM_USER, 0, 0);
  EXPECT_EQ(
      MsgWaitForMultipleObjectsEx(1, &semaphore, testsupport::hang_ms_left(), QS_ALLINPUT, MWMO_INPUTAVAILABLE),
      static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  // QS_KEY asks only for key input, so the posted message still queued does not count and the wait
  // times out.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &semaphore, 10, QS_KEY, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(semaphore);
}

TEST(UserStandIn, SendFromAnotherThreadRunsOnTheWindowsThread) {
  ASSERT_NE(register_test_class(u"cross"), 0);
  HWND hwnd = CreateWindowExW(0, u"cross", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  Seen seen;
  t_seen = &seen;
  std::atomic<LRESULT> answer{0};
  // The send blocks until this thread pumps its queue; the procedure then runs here and records
  // into this thread's t_seen, while the sender's is nullptr. The post follows only once the send
  // returns, so its arrival ends the loop after both.
  std::thread sender([&] {
    answer = SendMessageW(hwnd, WM_USER + 1, 50, 0);
    PostMessageW(hwnd, WM_USER + 9, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    DispatchMessageW(&msg);
    if (msg.message == WM_USER + 9) break;
  }
  sender.join();
  // 50 doubled by recording_proc.
  EXPECT_EQ(answer.load(), 100);
  EXPECT_EQ(seen.messages, (std::vector<UINT>{WM_USER + 1, WM_USER + 9}));
  t_seen = nullptr;
  // A handle never created cannot be destroyed.
  EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(0x1234)));
  DestroyWindow(hwnd);
}

TEST(UserStandIn, WindowsOfAnEndedThreadAreGone) {
  ASSERT_NE(register_test_class(u"ended"), 0);
  HWND hwnd = nullptr;
  // The window has no parent and belongs to the thread that made it; when that thread ends its
  // windows go with it, so the handle is invalid and posts to it fail.
  std::thread owner([&] {
    hwnd = CreateWindowExW(0, u"ended", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(DestroyWindow(reinterpret_cast<HWND>(0x10)));
  });
  owner.join();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
}

TEST(UserStandIn, TranslateTurnsKeysIntoCharacters) {
  MSG key{};
  key.message = WM_KEYDOWN;
  key.wParam = 'Q';
  // TranslateMessage answers TRUE for WM_KEYDOWN and posts WM_CHAR to this thread's queue, turning
  // the key 'Q' into lowercase 'q'.
  EXPECT_TRUE(TranslateMessage(&key));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));
  key.message = WM_USER;
  // A message that is not a key message answers FALSE.
  EXPECT_FALSE(TranslateMessage(&key));
}

}  // namespace
