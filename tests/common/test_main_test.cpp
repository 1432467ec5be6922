// The test main's two checks, on a program of its own built on it: a run
// whose filter names no test, and a case that ends the process through
// exit(0), both fail with their own status and say why; a case that passes
// passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "shell_quote.h"
namespace {

struct Ended {
  int status = -1;  // the exit status, -1 when it did not exit
  std::string output;
};

// The cases' program run with the filter, its standard and error output
// together.
Ended run_cases(const std::string& filter) {
  Ended run;
  const std::string command = testsupport::shell_quote(TEST_MAIN_CASES) + " --gtest_filter=" + filter + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

TEST(TestMain, FailsARunThatRanNoTestOrEndedBeforeItsEnd) {
  struct Case {
    const char* filter;
    int status;
    const char* says;  // "" for nothing of the test main's
  };
  const Case cases[] = {
      {"TestMainCases.Passes", 0, ""},
      {"TestMainCases.Renamed", 3, "test main: no test ran (filter 'TestMainCases.Renamed'); the run fails"},
      {"TestMainCases.EndsThroughExit", 3,
       "test main: the process ended in TestMainCases.EndsThroughExit, before the test's end; the run fails"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const Ended run = run_cases(c.filter);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (*c.says) {
      EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.output.find("test main:"), std::string::npos) << run.output;
    }
  }
}

}  // namespace
