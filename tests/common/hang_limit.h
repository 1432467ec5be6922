// How long a test waits for what must come before it takes the wait for a
// hang: the one margin of every watchdog and every wait with a limit in the
// tests. Only a hang reaches it: a wait on a processor saturated by other
// work can take many times its usual time and must not fail for that. It
// stays well below each test's own time limit (VELBRIN_TEST_TIMEOUT, 900 s),
// so that a hung case fails alone, with its output, and says which wait hung.
#pragma once

#include <chrono>

namespace testsupport {

inline constexpr double kHangSeconds = 300.0;
inline constexpr std::chrono::seconds kHangLimit{static_cast<int>(kHangSeconds)};

}  // namespace testsupport
