// Every test process runs in a world folder of its own, so that no test
// touches the user's registry, folders or MIDI ports, or another test's.
//
// A run passes only when its tests ran to their end: ctest runs each case as
// the program with a filter naming it, and takes an exit status of 0 for a
// pass. A filter that names no test of the program (a case renamed or gone
// since ctest listed it) would run nothing and exit with 0, and code under
// test that ends the process with exit(0) would cut the case short with 0
// too; both end with a status of their own here instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "hang_limit.h"
#include "program_end.h"

namespace {

// ctest's time limit of each test (VELBRIN_TEST_TIMEOUT): the waits of a test
// end a while before it (hang_limit.h), and it holds one whole hang margin.
constexpr std::chrono::seconds kTestLimit{VELBRIN_TEST_TIMEOUT_S};
static_assert(kTestLimit > testsupport::kHangLimit + testsupport::kReportTime,
              "VELBRIN_TEST_TIMEOUT must hold the hang margin and the time to report");

class StartTestWaits : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { testsupport::start_test_waits(kTestLimit); }
};

// The status of a run that ran no test, or that ended before its tests'
// end.
constexpr int kNotRunToTheEnd = 3;

std::atomic<bool> g_tests_ended{false};
pid_t g_main_process = 0;
// The process's world folder, removed by the process that made it however
// the run ends (a failing case, an early exit, a death test's child that is
// the program run again and made a world of its own), never by a child
// forked from it.
std::string g_world;

void remove_world() {
  if (g_world.empty() || getpid() != g_main_process) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_world, ignored);
  g_world.clear();
}

// A stop the program cannot answer (Ctrl-C's SIGINT or a SIGTERM, which
// the terminal or a runner sends to the whole process group, ctest's
// SIGKILL at its time limit, a crash) still takes the world, and the
// folders the tests named (remove_when_the_program_ends): a keeper, forked
// before any test runs, in a session of its own so that no signal to the
// program's group reaches it, and no child of the program's (a test's wait
// for any child never meets it), reads the names from a socket until its
// other end has closed in every process that held it (this program and
// its forked children; exec closes it), then removes them. Nothing of it
// runs in a signal handler.
constexpr size_t kKeptBytes = 64 * 1024;
constexpr size_t kKeptFolders = 256;

void keep_world_removed_at_the_end(const std::string& world) {
  // A socket pair rather than a pipe: a name sent after the keeper went
  // is lost, and never ends the program with SIGPIPE.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  // Made before the fork: the keeper only makes calls that are safe there.
  static char names[kKeptBytes];
  static char* argv[kKeptFolders + 5];
  std::string target = world;
  char rm[] = "rm", rf[] = "-rf", end_of_options[] = "--";
  const pid_t middle = fork();
  if (middle == 0) {
    setsid();
    if (fork() != 0) _exit(0);
    close(ends[1]);
    const int watched = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
    if (watched < 0) _exit(1);
    const int null_fd = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2 && null_fd >= 0; ++fd) dup2(null_fd, fd);
    // Nothing else of the program's stays open in it (a pipe its runner
    // reads to the end).
    if (watched > 3) close_range(3, static_cast<unsigned>(watched) - 1, 0);
    close_range(static_cast<unsigned>(watched) + 1, ~0U, 0);
    size_t used = 0;
    for (;;) {
      // Names beyond the room are read and dropped (their tests remove them
      // as they end): only the program's end ends the wait.
      static char dropped[512];
      const bool full = used == sizeof names;
      const ssize_t n = full ? read(watched, dropped, sizeof dropped) : read(watched, names + used, sizeof names - used);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
      if (n > 0 && !full) used += static_cast<size_t>(n);
    }
    size_t count = 0;
    argv[count++] = rm;
    argv[count++] = rf;
    argv[count++] = end_of_options;
    argv[count++] = target.data();
    // Each name ends with a NUL; a name cut short at the end of the room
    // is dropped.
    for (size_t at = 0; at < used && count < kKeptFolders + 4;) {
      size_t end = at;
      while (end < used && names[end] != '\0') ++end;
      if (end == used) break;
      if (end > at) argv[count++] = names + at;
      at = end + 1;
    }
    argv[count] = nullptr;
    execv("/bin/rm", argv);
    _exit(1);
  }
  close(ends[0]);
  if (middle > 0) {
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // It stays open until the program ends.
    testsupport::name_folders_to(ends[1]);
  } else {
    close(ends[1]);
  }
}

// At exit (or quick_exit) before RUN_ALL_TESTS returned. A death test's child
// ends this way by design: it is either another process (forked) or the
// program run again to be that child.
void on_exit_before_the_end() {
  if (g_tests_ended.load() || getpid() != g_main_process || testing::internal::InDeathTestChild()) {
    remove_world();
    return;
  }
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("(between tests)");
  std::fflush(stdout);
  std::fprintf(stderr, "\ntest main: the process ended in %s, before the test's end; the run fails\n", name.c_str());
  std::fflush(nullptr);
  remove_world();
  _exit(kNotRunToTheEnd);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-world-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (!made) return 2;
  setenv("VELBRIN_WORLD", made, 1);
  // GoogleTest's own files (a captured stream, a death test's) go in the
  // world too, not in /tmp, whatever ends the program.
  setenv("TEST_TMPDIR", made, 1);
  g_world = made;
  keep_world_removed_at_the_end(g_world);
  // Top-level windows stay headless even where a display is reachable (the
  // X server of the test run); the tests of the X11 presenter ask for it.
  setenv("VELBRIN_HEADLESS", "1", 0);
  testing::UnitTest::GetInstance()->listeners().Append(new StartTestWaits);
  g_main_process = getpid();
  std::atexit(on_exit_before_the_end);
  std::at_quick_exit(on_exit_before_the_end);
  int result = RUN_ALL_TESTS();
  g_tests_ended.store(true);
  remove_world();
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (result == 0 && !GTEST_FLAG_GET(list_tests) && unit.test_to_run_count() == 0) {
    std::fprintf(stderr, "test main: no test ran (filter '%s'); the run fails\n", GTEST_FLAG_GET(filter).c_str());
    return kNotRunToTheEnd;
  }
  return result;
}
