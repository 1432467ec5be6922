// Hosts that end their process with exit() while their GUI thread works the
// plug-in's editor in an X window of theirs (fixtures/exit_while_editing_main.cpp),
// on an X server of the test's own: in every run the exit goes through and
// the process ends with the host's own code, whatever the editor was doing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fresh_world.h"
#include "hang_limit.h"
#include "private_display.h"

extern char** environ;

namespace {

struct Ended {
  int status = -1;
  std::string err;  // standard error
};

// The host program, started with its arguments, its standard error to a file.
class Host {
 public:
  Host(const std::vector<std::string>& arguments, const std::filesystem::path& err) : _err(err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words{EXIT_WHILE_EDITING_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  // The end, once it came; a program still running at the hang margin is
  // killed.
  Ended wait() {
    Ended ended;
    if (_pid <= 0) return ended;
    const auto limit = testsupport::hang_deadline();
    while (waitpid(_pid, &ended.status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > limit) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &ended.status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::ifstream in(_err);
    std::stringstream text;
    text << in.rdbuf();
    ended.err = text.str();
    return ended;
  }

 private:
  std::filesystem::path _err;
  pid_t _pid = -1;
};

std::string told(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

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
      std::vector<Host> hosts;
      hosts.reserve(kAtOnce);
      for (size_t i = first; i < std::min(first + kAtOnce, runs.size()); ++i)
        hosts.emplace_back(runs[i], std::filesystem::path(world()) / ("host_" + std::to_string(i - first) + ".err"));
      for (size_t i = 0; i < hosts.size(); ++i) {
        const Ended ended = hosts[i].wait();
        std::string arguments;
        for (const std::string& word : runs[first + i]) arguments += " " + word;
        SCOPED_TRACE("run " + std::to_string(first + i + 1) + " of " + std::to_string(runs.size()) + ":" +
                     arguments);
        EXPECT_EQ(told(ended.status), "exit code 0") << ended.err;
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
