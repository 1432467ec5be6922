// The test main, on a program of its own built on it: a run whose filter
// names no test, and a case that ends the process through exit(0), both
// fail with their own status and say why; a case that passes passes; a
// run stopped by a signal in the middle of a case leaves nothing in its
// temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "read_until.h"
#include "shell_quote.h"

extern char** environ;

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

// The next child of `pid` (-1: of any) that ends, waited for up to the hang
// margin: its pid, 0 after a hang, -1 where there is none to wait for.
pid_t reap(pid_t pid, int* status) {
  const auto deadline = testsupport::hang_deadline();
  for (;;) {
    const pid_t got = waitpid(pid, status, WNOHANG);
    if (got != 0 || std::chrono::steady_clock::now() > deadline) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The cases' program started in a process group of its own, as a terminal
// starts a job, with `tmp` as its temporary folder and its output on
// `*output`; once it says it waits in a case, the pid, else 0 (it was then
// killed and reaped).
pid_t start_waiting_case(const std::string& tmp, int* output) {
  std::vector<std::string> variables{"TMPDIR=" + tmp};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) variables.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = TEST_MAIN_CASES, filter = "--gtest_filter=TestMainCasesInAWorld.WaitsToBeStopped";
  char* argv[] = {program.data(), filter.data(), nullptr};
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The stops take their default action there, whatever this process
  // was started with.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return 0;
  }
  *output = ends[0];
  const std::string said = testsupport::read_until(ends[0], "waiting to be stopped\n");
  if (said.find("waiting to be stopped\n") != std::string::npos) return pid;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return 0;
}

// A program stopped in the middle of a case with a world of its own, where
// none of its code runs to the end: by a Ctrl-C (SIGINT) or a SIGTERM sent
// to its whole process group, as a terminal and a runner send them, or by
// ctest's SIGKILL at the time limit. Nothing of it stays in its temporary
// folder: neither its world nor a folder it made there and named to go at
// its end. This process takes the program's orphans, to wait for all that
// the program left running.
TEST(TestMain, AProgramStoppedInACaseLeavesNothingInItsTemporaryFolder) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const int stop : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(stop));
    const std::filesystem::path tmp =
        std::filesystem::path(getenv("VELBRIN_WORLD")) / ("tmp of a stop by " + std::to_string(stop));
    std::filesystem::create_directories(tmp);
    int output = -1;
    const pid_t program = start_waiting_case(tmp.string(), &output);
    ASSERT_NE(program, 0) << "the case never said it waits";
    ASSERT_EQ(kill(-program, stop), 0);
    int status = 0;
    ASSERT_EQ(reap(program, &status), program) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop) << "status " << status;
    // What it left running ends too.
    pid_t orphan = 0;
    while ((orphan = reap(-1, nullptr)) > 0) {
    }
    EXPECT_EQ(orphan, -1) << "what the program left running never ended";
    close(output);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
