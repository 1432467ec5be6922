// Programs that end while the thread of a process-wide service is busy
// (fixtures/exit_while_busy_main.cpp): in every one of many runs each
// service is gone, its thread joined, before anything it uses is freed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "win32_testing.h"

extern char** environ;

namespace {

struct Ended {
  int status = -1;
  std::string err;  // standard error
};

class Program {
 public:
  Program(const char* mode, const std::filesystem::path& err) : _err(err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = EXIT_WHILE_BUSY_PROGRAM;
    std::string argument = mode;
    char* argv[] = {program.data(), argument.data(), nullptr};
    if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) _pid = -1;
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

TEST(ExitOrder, AProgramEndingWhileAServiceThreadIsBusyFreesNothingTheThreadUses) {
  struct Case {
    const char* mode;
    int runs;
  };
  const std::filesystem::path world = win32test::world_folder();
  constexpr int kAtOnce = 4;
  for (const Case& c : {Case{"clock", 200}, Case{"render", 50}}) {
    for (int first = 0; first < c.runs; first += kAtOnce) {
      std::vector<Program> programs;
      programs.reserve(kAtOnce);
      for (int i = 0; i < kAtOnce; ++i)
        programs.emplace_back(c.mode, world / ("exit_while_busy_" + std::to_string(i) + ".err"));
      for (int i = 0; i < kAtOnce; ++i) {
        const Ended ended = programs[size_t(i)].wait();
        SCOPED_TRACE(std::string(c.mode) + ", run " + std::to_string(first + i + 1) + " of " + std::to_string(c.runs));
        EXPECT_EQ(told(ended.status), "exit code 0") << ended.err;
        EXPECT_EQ(ended.err, "");
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
