// A test's run of a program it built: started with its arguments, nothing to
// read and its output thrown away, its error output to a file; once it ended
// (killed at the hang margin if it runs that long), how it ended and what it
// wrote there.
//
//   testsupport::ProgramRun run(PROGRAM, {"mode"}, world / "run.err");
//   const testsupport::ProgramRun::Ended ended = run.wait();
//   EXPECT_EQ(testsupport::told(ended.status), "exit code 0") << ended.err;
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reap_child.h"

extern char** environ;

namespace testsupport {

class ProgramRun {
 public:
  struct Ended {
    int status = -1;  // as waitpid gives it; -1 for a program never started
    std::string err;  // standard error
  };

  ProgramRun(const std::string& program, const std::vector<std::string>& arguments, const std::filesystem::path& err)
      : _err(err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words{program};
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
    ended.status = reap_child(_pid);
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

// A wait status in words, for a test's expectations.
inline std::string told(int status) {
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace testsupport
