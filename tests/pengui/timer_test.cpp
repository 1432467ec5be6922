// Timer passes on the stand-in clock, held still and moved by the test.
#include <gtest/gtest.h>
#include <win32_testing.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "pengui/Messages.h"
#include "mppi/ParamPriorityList.h"
#include "pengui/TimerManager.h"
#include "sys/fnc_plugin.h"

namespace pengui {
namespace {

// Holds the clock for a test and moves it to absolute milliseconds from the start.
class HeldClock {
 public:
  HeldClock() {
    win32test::hold_clock(true);
    _start = GetTickCount64();
  }
  ~HeldClock() { win32test::hold_clock(false); }
  void at(int64_t ms) { win32test::advance_clock_ms(int64_t(_start) + ms - int64_t(GetTickCount64())); }

 private:
  ULONGLONG _start;
};

// Records the ids it is notified for, and runs a hook on each.
class Receiver : public MessageHandlerInterface {
 public:
  Receiver(std::vector<int32_t>& fired) : _fired(fired) {}
  int32_t handle_message(MessageInterface& msg) override {
    auto* n = dynamic_cast<Notify*>(&msg);
    if (!n) return -1;
    EXPECT_EQ(n->get_area(), Rect(0, 0, 0, 0));
    _fired.push_back(n->get_id());
    times.push_back(n->get_time());
    if (hook) hook();
    return 0;
  }
  std::function<void()> hook;
  std::vector<double> times;

 private:
  std::vector<int32_t>& _fired;
};

TEST(Timers, PassRules) {
  HeldClock clock;
  TimerManager timers(nullptr);
  std::vector<int32_t> fired;
  Receiver slow(fired), fast(fired), late(fired);
  int32_t a = 0, b = 0, c = 0;
  SetTimer set_a(&slow, 0.1f, a);
  SetTimer set_b(&fast, 0.01f, b);
  ASSERT_EQ(timers.add(set_a), 0);
  ASSERT_EQ(timers.add(set_b), 0);
  // Built now (so its id is known), added by b's handler during a pass.
  SetTimer set_c(&late, 0.001f, c);

  struct Step {
    int64_t at_ms;
    const char* what;
    std::function<void()> before;
    std::vector<int32_t> expected;
  } steps[] = {
      {0, "first pass: every new timer fires, highest id first", nullptr, {b, a}},
      {1, "1 ms later: no pass", nullptr, {}},
      {5, "b not due yet", nullptr, {}},
      {12, "b due", nullptr, {b}},
      {13, "1 ms after a pass", nullptr, {}},
      {16, "b's period counts from when it fired", nullptr, {}},
      {200, "late: each fires once, no catching up", nullptr, {b, a}},
      {203, "3 ms on", nullptr, {}},
      {211, "b again", nullptr, {b}},
      {400, "b clears a during the pass: a, though due, does not fire",
       [&] { fast.hook = [&] { EXPECT_EQ(timers.remove(ClearTimer(a)), 0); }; }, {b}},
      {600, "a is gone", [&] { fast.hook = nullptr; }, {b}},
      {800, "b adds c during the pass: c waits for the next pass",
       [&] {
         fast.hook = [&] { EXPECT_EQ(timers.add(set_c), 0); };
       },
       {b}},
      {803, "c's first pass", [&] { fast.hook = nullptr; }, {c}},
      {806, "c again, b not due", nullptr, {c}},
  };
  for (const auto& step : steps) {
    clock.at(step.at_ms);
    if (step.before) step.before();
    fired.clear();
    timers.process();
    EXPECT_EQ(fired, step.expected) << step.at_ms << " ms: " << step.what;
  }
  EXPECT_EQ(timers.get_nbr_timers(), 2) << "a was erased after its pass";

  // Clearing twice answers 0 both times while the id waits; unknown ids -1.
  EXPECT_EQ(timers.remove(ClearTimer(c)), 0);
  EXPECT_EQ(timers.remove(ClearTimer(c)), 0);
  EXPECT_EQ(timers.remove(ClearTimer(12345)), -1);
  clock.at(900);
  fired.clear();
  timers.process();
  EXPECT_EQ(fired, (std::vector<int32_t>{b})) << "a cleared timer waiting for erasure does not fire";
  EXPECT_EQ(timers.get_nbr_timers(), 1);
  EXPECT_EQ(timers.remove(ClearTimer(c)), -1);

  // A message passed twice keeps the first timer.
  EXPECT_EQ(timers.add(set_b), -1);
  clock.at(1000);
  fired.clear();
  timers.process();
  EXPECT_EQ(fired, (std::vector<int32_t>{b}));
  // The time in Notify is the clock's at the firing.
  EXPECT_DOUBLE_EQ(fast.times.back(), sys::get_time_s());

  timers.clear();
  EXPECT_EQ(timers.get_nbr_timers(), 0);
}

TEST(Timers, PeriodicTimerGoesOnAcrossThe32BitWrap) {
  HeldClock clock;
  const int64_t wrap = int64_t(1) << 32;
  win32test::advance_clock_ms(wrap - 100 - int64_t(GetTickCount64()));
  ASSERT_EQ(GetTickCount64(), ULONGLONG(wrap - 100));

  TimerManager timers(nullptr);
  std::vector<int32_t> fired;
  Receiver receiver(fired);
  int32_t id = 0;
  SetTimer set(&receiver, 0.02f, id);
  timers.add(set);
  for (int step = 0; step < 60; ++step) {
    timers.process();
    win32test::advance_clock_ms(5);
  }
  // 300 ms of passes every 5 ms: a fire every 20 ms, before and after the wrap.
  ASSERT_EQ(receiver.times.size(), 15u);
  int after_wrap = 0;
  for (size_t i = 1; i < receiver.times.size(); ++i) {
    EXPECT_NEAR(receiver.times[i] - receiver.times[i - 1], 0.02, 1e-6) << i;
    if (receiver.times[i] >= wrap * 0.001) ++after_wrap;
  }
  EXPECT_GE(after_wrap, 10);
}

// The parameter priority reads the same clock: its 0.5 s hold spans the wrap.
TEST(Timers, ParameterHoldSpansThe32BitWrap) {
  HeldClock clock;
  win32test::advance_clock_ms((int64_t(1) << 32) - 200 - int64_t(GetTickCount64()));
  mppi::ParamPriorityList list;
  list.resize(1);
  const int midi = 125, host = 100;
  ASSERT_TRUE(list.claim(0, sys::get_time_s(), midi));
  win32test::advance_clock_ms(400);  // 200 ms past the wrap
  EXPECT_FALSE(list.claim(0, sys::get_time_s(), host)) << "still held";
  win32test::advance_clock_ms(200);
  EXPECT_TRUE(list.claim(0, sys::get_time_s(), host));
}

}  // namespace
}  // namespace pengui
