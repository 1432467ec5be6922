// For checks that need a process in which a once-per-process service (the
// GUI loop, the render thread and its clock) has not been used yet: run
// them as the statement of a death test, in a suite whose name ends in
// "DeathTest", so that the child is forked before any other test of the
// program ran. The child exits with 0 when every check passed; otherwise it
// writes the failures to its error output, which the parent shows.
//
//   TEST(GuiLoopDeathTest, WindowFailuresAreLoggedAndReported) {
//     EXPECT_EXIT(testsupport::run_checks_and_exit(&check_window_failures), testing::ExitedWithCode(0), "");
//   }
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

template <class Checks>
[[noreturn]] void run_checks_and_exit(Checks checks) {
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                                       &failures);
    checks();
  }
  for (int i = 0; i < failures.size(); ++i) {
    const testing::TestPartResult& failure = failures.GetTestPartResult(i);
    std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() ? failure.file_name() : "?", failure.line_number(),
                 failure.message());
  }
  std::exit(failures.size() == 0 ? 0 : 1);
}

}  // namespace testsupport
