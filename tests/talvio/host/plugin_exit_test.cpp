// Hosts that end their process with exit() while their GUI thread works the
// plug-in's editor in an X window of theirs (fixtures/exit_while_editing_main.cpp),
// on an X server of the test's own: in every run the exit goes through and
// the process ends with the host's own code, whatever the editor was doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fresh_world.h"
#include "private_display.h"
#include "program_run.h"

namespace {

class PluginExit : public FreshWorld {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(_display.start(&error)) << error;
  }

  // Runs the host once with each list of arguments, a few at once; each run
  // must end with the host's own code and print nothing.
  void run_each(const std::vector<std::vector<std::string>>& runs) {
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < runs.size(); first += kAtOnce) {
      std::vector<testsupport::ProgramRun> hosts;
      hosts.reserve(kAtOnce);
      for (size_t i = first; i < std::min(first + kAtOnce, runs.size()); ++i)
        hosts.emplace_back(EXIT_WHILE_EDITING_PROGRAM, runs[i],
                           std::filesystem::path(world()) / ("host_" + std::to_string(i - first) + ".err"));
      for (size_t i = 0; i < hosts.size(); ++i) {
        const testsupport::ProgramRun::Ended ended = hosts[i].wait();
        std::string arguments;
        for (const std::string& word : runs[first + i]) arguments += " " + word;
        SCOPED_TRACE("run " + std::to_string(first + i + 1) + " of " + std::to_string(runs.size()) + ":" +
                     arguments);
        EXPECT_EQ(testsupport::told(ended.status), "exit code 0") << ended.err;
        EXPECT_EQ(ended.err, "");
      }
      if (HasFailure()) return;
    }
  }

  testsupport::PrivateDisplay _display;
};

// The exit comes 0 to 100 ms after the GUI thread began to open the editor,
// the delays growing as the cube of the run's number, so that most runs end
// while the open still goes on (a few milliseconds): wherever the exit meets
// the start of the editor's clipboard thread, it stops every thread that
// start made and waits for no server.
TEST_F(PluginExit, AHostExitingWhileAnotherThreadOpensTheEditorEndsWithItsOwnCode) {
  constexpr int kRuns = 100;
  std::vector<std::vector<std::string>> runs;
  for (int i = 0; i < kRuns; ++i) {
    const double f = double(i) / (kRuns - 1);
    runs.push_back({"open", std::to_string(static_cast<long>(100000 * f * f * f))});
  }
  run_each(runs);
}

// The exit comes while the GUI thread idles the open editor, which goes on
// idling it after every static object of the plug-in has gone and then
// closes it and the effect: what the editor's timer and window read is
// still there.
TEST_F(PluginExit, AHostExitingWhileAnotherThreadIdlesTheEditorEndsWithItsOwnCode) {
  run_each(std::vector<std::vector<std::string>>(20, {"idle"}));
}

}  // namespace
