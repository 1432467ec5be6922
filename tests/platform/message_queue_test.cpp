// Messages sent across threads into a thread that waits in GetMessageW: every
// send is answered without help from any other message. Meant for the
// sanitizers as much as for itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "thread_waits.h"

#ifndef SEND_ROUNDS
#define SEND_ROUNDS 25000
#endif

namespace {

constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kEnd = WM_USER + 2;

LRESULT CALLBACK answering_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kAsk) return static_cast<LRESULT>(wparam + 1);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Four threads send to one window while its thread sits in GetMessageW. A
// watchdog that sees no answer before the hang margin counts a stall and posts an
// unrelated message, which is what a lost wake-up needs to move on; the
// senders then stop. Stalls are never expected.
TEST(MessageQueues, SendsFromManyThreadsWakeGetMessage) {
  constexpr int kSenders = 4;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = answering_proc;
  wc.lpszClassName = u"answering";
  ASSERT_NE(RegisterClassExW(&wc), 0);

  std::atomic<HWND> window{nullptr};
  thread_waits::Count made;
  std::thread owner([&] {
    HWND hwnd = CreateWindowExW(0, u"answering", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone sends
    window.store(hwnd);
    made.set(1);
    if (!hwnd) return;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != kEnd) DispatchMessageW(&msg);
    DestroyWindow(hwnd);
  });
  ASSERT_TRUE(made.wait_for(1)) << "the window's thread never made it";
  HWND hwnd = window.load();
  if (!hwnd) owner.join();
  ASSERT_NE(hwnd, nullptr);

  std::mutex mutex;
  std::condition_variable progress;
  long nbr_answered = 0;
  int nbr_finished = 0;
  std::atomic<bool> stop{false};
  std::atomic<int> nbr_wrong{0};
  std::vector<std::thread> sender_arr;
  for (int sender = 0; sender < kSenders; ++sender) {
    sender_arr.emplace_back([&, sender] {
      for (int round = 0; round < SEND_ROUNDS && !stop.load(); ++round) {
        const WPARAM ask = static_cast<WPARAM>(sender * SEND_ROUNDS + round);
        if (SendMessageW(hwnd, kAsk, ask, 0) != static_cast<LRESULT>(ask + 1)) ++nbr_wrong;
        std::lock_guard<std::mutex> lock(mutex);
        ++nbr_answered;
        progress.notify_all();
      }
      std::lock_guard<std::mutex> lock(mutex);
      ++nbr_finished;
      progress.notify_all();
    });
  }

  int nbr_stalls = 0;
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (nbr_finished < kSenders) {
      const long seen = nbr_answered;
      const int finished = nbr_finished;
      // Only a hang is a stall: an answer takes microseconds, but a loaded
      // machine may keep the threads off the processor for long.
      const auto moved = [&] { return nbr_answered != seen || nbr_finished != finished; };
      if (progress.wait_until(lock, testsupport::hang_deadline(), moved)) {
        continue;
      }
      ++nbr_stalls;
      stop.store(true);
      PostMessageW(hwnd, WM_NULL, 0, 0);
    }
  }
  for (std::thread& sender : sender_arr) sender.join();
  PostMessageW(hwnd, kEnd, 0, 0);
  owner.join();
  EXPECT_EQ(nbr_stalls, 0);
  EXPECT_EQ(nbr_wrong.load(), 0);
}

}  // namespace
