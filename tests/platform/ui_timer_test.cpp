// Timers come due by the stand-in's clock, which the test moves: thread
// timers with a callback, window timers, one message however late, the
// rhythm kept, and the same across the 32-bit wrap of timeGetTime.
#include "ui_fixture.h"

namespace {

using namespace ui_test;

std::vector<std::pair<UINT_PTR, DWORD>>& fired() {
  static std::vector<std::pair<UINT_PTR, DWORD>> f;
  return f;
}

VOID CALLBACK on_timer(HWND hwnd, UINT message, UINT_PTR id, DWORD time) {
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
  fired().emplace_back(id, time);
}

// Moves the clock in steps and counts the callbacks after each.
std::vector<size_t> run(const std::vector<int>& steps) {
  std::vector<size_t> counts;
  for (int ms : steps) {
    fired().clear();
    win32test::advance_clock_ms(ms);
    pump();
    counts.push_back(fired().size());
  }
  return counts;
}

// Only the test moves the clock here.
class Timers : public ::testing::Test {
 protected:
  void SetUp() override { win32test::hold_clock(true); }
  void TearDown() override { win32test::hold_clock(false); }
};

TEST_F(Timers, ThreadTimerFiresByTheMovedClock) {
  pump();
  // A 2 ms request runs at the system's 10 ms minimum.
  UINT_PTR id = SetTimer(nullptr, 0, 2, on_timer);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(win32test::timer_count(), 1u);
  // Due at 10, 20, 30...: at 9 nothing; at 10 one; 35 ms late still one, and
  // the next one keeps the rhythm (due at 50 after being served at 45).
  EXPECT_EQ(run({9, 1, 35, 4, 1, 10}), (std::vector<size_t>{0, 1, 1, 0, 1, 1}));
  // The callback gets its id.
  fired().clear();
  win32test::advance_clock_ms(10);
  pump();
  ASSERT_EQ(fired().size(), 1u);
  EXPECT_EQ(fired()[0].first, id);
  // SetTimer with the id of a running thread timer restarts that timer.
  EXPECT_EQ(SetTimer(nullptr, id, 20, on_timer), id);
  EXPECT_EQ(win32test::timer_count(), 1u);
  EXPECT_EQ(run({10, 10}), (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_FALSE(KillTimer(nullptr, id));
  EXPECT_EQ(run({100}), (std::vector<size_t>{0}));
  EXPECT_EQ(win32test::timer_count(), 0u);
}

TEST_F(Timers, KeepTheirRhythmAcrossTheWrapOfTimeGetTime) {
  pump();
  // Put the 32-bit millisecond clock 25 ms before its wrap.
  const int64_t to_wrap = (int64_t{1} << 32) - static_cast<int64_t>(timeGetTime());
  win32test::advance_clock_ms(to_wrap - 25);
  UINT_PTR id = SetTimer(nullptr, 0, 10, on_timer);
  EXPECT_EQ(run({10, 10, 10, 10, 5, 5}), (std::vector<size_t>{1, 1, 1, 1, 0, 1}));
  EXPECT_LT(timeGetTime(), 100u);  // it has wrapped
  KillTimer(nullptr, id);
}

TEST_F(Timers, WindowTimersArriveAsMessagesAndGoWithTheirWindow) {
  register_class(u"TimerWindow", 0);
  HWND hwnd = CreateWindowExW(0, u"TimerWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SetTimer(hwnd, 5, 30, nullptr), 5u);
  pump();
  log().clear();
  win32test::advance_clock_ms(30);
  pump();
  ASSERT_EQ(log().size(), 1u);
  EXPECT_EQ(log()[0], (Seen{hwnd, WM_TIMER, 5, 0}));
  // GetMessage waits for the timer to come due.
  win32test::advance_clock_ms(30);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  DestroyWindow(hwnd);
  EXPECT_EQ(win32test::timer_count(), 0u);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x999), 1, 10, nullptr), 0u);
}

}  // namespace
