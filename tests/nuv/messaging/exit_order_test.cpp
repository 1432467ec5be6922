// Programs that end while the thread of a process-wide service is busy
// (fixtures/exit_while_busy_main.cpp): in every one of many runs each
// service is gone, its thread joined, before anything it uses is freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "win32_testing.h"

namespace {

TEST(ExitOrder, AProgramEndingWhileAServiceThreadIsBusyFreesNothingTheThreadUses) {
  struct Case {
    const char* mode;
    int runs;
  };
  const std::filesystem::path world = win32test::world_folder();
  constexpr int kAtOnce = 4;
  for (const Case& c : {Case{"clock", 200}, Case{"render", 50}}) {
    for (int first = 0; first < c.runs; first += kAtOnce) {
      std::vector<testsupport::ProgramRun> programs;
      programs.reserve(kAtOnce);
      for (int i = 0; i < kAtOnce; ++i)
        programs.emplace_back(EXIT_WHILE_BUSY_PROGRAM, std::vector<std::string>{c.mode},
                              world / ("exit_while_busy_" + std::to_string(i) + ".err"));
      for (int i = 0; i < kAtOnce; ++i) {
        const testsupport::ProgramRun::Ended ended = programs[size_t(i)].wait();
        SCOPED_TRACE(std::string(c.mode) + ", run " + std::to_string(first + i + 1) + " of " + std::to_string(c.runs));
        EXPECT_EQ(testsupport::told(ended.status), "exit code 0") << ended.err;
        EXPECT_EQ(ended.err, "");
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
