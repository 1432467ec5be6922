// How long a test waits for what must come before it takes the wait for a
// hang: the one margin of every watchdog and every wait with a limit in the
// tests. Only a hang reaches it: a wait on a processor saturated by other
// work can take many times its usual time and must not fail for that.
//
// A test may wait many times in a row, and a fault can hang each of its
// waits: the waits of one test therefore also end together, a while before
// the test's own time limit (VELBRIN_TEST_TIMEOUT), which the test main
// gives them as each test starts. So a hung case fails by itself, with its
// output and the wait that hung, instead of being ended by ctest.
//
//   const auto end = testsupport::hang_deadline();
//   while (!done()) { if (std::chrono::steady_clock::now() > end) return false; ... }
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace testsupport {

inline constexpr double kHangSeconds = 300.0;
inline constexpr std::chrono::seconds kHangLimit{static_cast<int>(kHangSeconds)};
// What a test keeps of its time limit once its waits have ended: its failure
// is reported and its fixture torn down in that time.
inline constexpr std::chrono::seconds kReportTime{60};

namespace hang_detail {
using Clock = std::chrono::steady_clock;
// When the running test's waits end, in the clock's ticks: the end of time in
// a program without the test main (a test's child program, whose parent's
// waits bound it).
inline std::atomic<Clock::rep> g_waits_end{Clock::time_point::max().time_since_epoch().count()};
}  // namespace hang_detail

// The test main, as a test starts under a time limit of `test_limit`.
inline void start_test_waits(std::chrono::seconds test_limit) {
  using hang_detail::Clock;
  const Clock::time_point end = Clock::now() + test_limit - kReportTime;
  hang_detail::g_waits_end.store(end.time_since_epoch().count(), std::memory_order_relaxed);
}

// When a wait that starts now takes what it waits for as never coming.
inline std::chrono::steady_clock::time_point hang_deadline() {
  using hang_detail::Clock;
  const Clock::time_point waits_end{Clock::duration{hang_detail::g_waits_end.load(std::memory_order_relaxed)}};
  return std::min(Clock::now() + kHangLimit, waits_end);
}

// The same as a length from now, for waits given one (none once the test's
// waits have ended).
inline std::chrono::milliseconds hang_time_left() {
  const auto left = hang_deadline() - std::chrono::steady_clock::now();
  return std::max(std::chrono::milliseconds{0}, std::chrono::duration_cast<std::chrono::milliseconds>(left));
}
inline double hang_seconds_left() { return std::chrono::duration<double>(hang_time_left()).count(); }
inline uint32_t hang_ms_left() { return static_cast<uint32_t>(hang_time_left().count()); }

}  // namespace testsupport
