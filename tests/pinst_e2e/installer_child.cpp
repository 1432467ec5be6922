/*
 * Starts the installer as a child process and keeps its standard output and error in a file beside
 * the world. The child's environment is the test's own, minus the variables the installer reads,
 * plus those the options ask for. `home_run` and `run_as` fill in the options for a run as a Linux
 * user. `Child`'s constructor picks the shipped or the test program and spawns it directly,
 * through runuser or through a wrapper, feeding a terminal when one is asked for. `wait`,
 * `wait_stopped` and `ended` check the child with waitpid; whichever reaps it calls `reaped`, and
 * from then on each of them answers from that record.
 */
#include "installer_child.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "program_for_user.h"

extern char** environ;

namespace installer_e2e {

namespace fs = std::filesystem;

fs::path installer_program() { return INSTALLER_PROGRAM; }
fs::path installer_test_program() { return INSTALLER_TEST_PROGRAM; }

namespace {

constexpr const char* kStepSwitches[] = {"VELBRIN_EXIT_AT",    "VELBRIN_STEP_TRACE", "VELBRIN_FORCE_EXDEV",
                                         "VELBRIN_STOP_AT",    "VELBRIN_EXIT_NAMED", "VELBRIN_FORCE_TRASH_COPY"};

// The shipped program reads no switch: a child given one runs the test build.
fs::path program_for(const ChildOptions& options) {
  // exit_at and trace are passed through switch variables of their own, so they count as switches,
  // as does any listed name in `environment`.
  bool switched = options.exit_at > 0 || !options.trace.empty();
  for (const char* name : kStepSwitches) switched = switched || options.environment.count(name) != 0;
  return switched ? installer_test_program() : installer_program();
}

// The program as `user` may run it: made once per process, program and user
// (a copy, where one is needed, is removed when the process ends).
const testsupport::ProgramForUser& program_for_user(const fs::path& program, const std::string& user) {
  // The lock keeps concurrent callers from making the same entry twice. Entries are never removed,
  // so the returned reference lasts as long as the process.
  static std::mutex guard;
  static std::map<std::pair<std::string, std::string>, std::unique_ptr<testsupport::ProgramForUser>> made;
  const std::lock_guard<std::mutex> hold(guard);
  std::unique_ptr<testsupport::ProgramForUser>& slot = made[{program.string(), user}];
  if (!slot) slot = std::make_unique<testsupport::ProgramForUser>(program, user);
  return *slot;
}

}  // namespace

fs::path log_file(const fs::path& world) {
  return world / "drive_c/Users/user/AppData/Roaming/Tarvel/PluginInstaller/log.txt";
}

// A file that cannot be opened reads as the empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ChildOptions home_run(const fs::path& output, const fs::path& home, const fs::path& tmp, const fs::path& input) {
  fs::create_directories(home);
  fs::create_directories(tmp);
  ChildOptions options;
  options.world = output;
  options.home = home;
  options.input = input;
  // Pictures default to a folder below the home; a Scene moves each run's pictures to a folder of
  // its own.
  options.pages = home / "pages";
  options.environment["TMPDIR"] = tmp.string();
  return options;
}

std::string run_as(ChildOptions& options, const std::string& user) {
  // An unknown user leaves `options` untouched.
  const struct passwd* account = getpwnam(user.c_str());
  if (!account) return "no user " + user;
  options.user = user;
  std::vector<fs::path> given{options.home};
  // TMPDIR is handed over only when the options carry it; home_run always sets it.
  if (const auto tmp = options.environment.find("TMPDIR"); tmp != options.environment.end()) given.push_back(tmp->second);
  std::string faults;
  // Each path that cannot be handed over adds a line of its own, and the remaining paths are still
  // tried.
  for (const fs::path& own : given)
    if (chown(own.c_str(), account->pw_uid, account->pw_gid) != 0)
      faults += own.string() + " cannot be given to " + user + ": " + std::strerror(errno) + "\n";
  return faults;
}

Child::Child(const ChildOptions& options) {
  std::map<std::string, std::string> vars;
  // Splits each entry at its first '=' into a map, so later steps can drop or override names; an
  // entry without '=' is skipped.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  // Drops the installer's own variables that the test process may carry, so a child sees only what
  // its options set.
  for (const char* name : {"VELBRIN_INSTALLER_INPUT", "VELBRIN_INSTALLER_PAGES"}) vars.erase(name);
  for (const char* name : kStepSwitches) vars.erase(name);
  vars["VELBRIN_WORLD"] = options.world.string();
  // A run with a home has no emulated world: the world variable set just above is dropped, and
  // with every XDG_ variable gone the program falls back to its defaults below HOME.
  if (!options.home.empty()) {
    vars.erase("VELBRIN_WORLD");
    vars["HOME"] = options.home.string();
    for (auto it = vars.begin(); it != vars.end();) it = it->first.rfind("XDG_", 0) == 0 ? vars.erase(it) : ++it;
  }
  vars["VELBRIN_HEADLESS"] = options.headless ? "1" : "0";
  if (!options.input.empty()) vars["VELBRIN_INSTALLER_INPUT"] = options.input.string();
  // The pages variable is always set: to `pages`, or to the world's pages folder when `pages` is
  // empty.
  vars["VELBRIN_INSTALLER_PAGES"] = (options.pages.empty() ? options.world / "pages" : options.pages).string();
  if (options.exit_at > 0) vars["VELBRIN_EXIT_AT"] = std::to_string(options.exit_at);
  if (!options.trace.empty()) vars["VELBRIN_STEP_TRACE"] = options.trace.string();
  // The options' own variables come last, so they override anything set above.
  for (const auto& [name, value] : options.environment) vars[name] = value;
  std::string installer = program_for(options).string();
  if (!options.user.empty()) {
    const testsupport::ProgramForUser& runnable = program_for_user(installer, options.user);
    // When the user cannot run the program, the child is never started (_pid -1), and `wait`
    // returns this note at once with exit code -1.
    if (!runnable.why().empty()) {
      _end.output = "(not started: " + runnable.why() + ")\n";
      return;
    }
    installer = runnable.path().string();
    // The user's copy may need its own libraries; they go before any existing LD_LIBRARY_PATH,
    // joined with ':' only when that path is not empty.
    if (!runnable.library_path().empty()) {
      const auto was = vars.find("LD_LIBRARY_PATH");
      vars["LD_LIBRARY_PATH"] =
          runnable.library_path() + (was != vars.end() && !was->second.empty() ? ":" + was->second : "");
    }
  }
  std::vector<std::string> env_texts;
  for (const auto& [name, value] : vars) env_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // envp points into env_texts, which must not change until posix_spawn returns.
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  _output = options.world.string() + ".output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string terminal_name;
  if (options.with_terminal) {
    _terminal = posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal is used only when all three steps succeed; otherwise standard input is
    // /dev/null.
    if (_terminal >= 0 && grantpt(_terminal) == 0 && unlockpt(_terminal) == 0) terminal_name = ptsname(_terminal);
  }
  if (!terminal_name.empty()) {
    // The child opens the terminal's other side by name as its standard input; O_NOCTTY keeps it
    // from becoming the controlling terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal_name.c_str(), O_RDWR | O_NOCTTY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // Output goes to <world>.output, truncated on each start and open only to its owner. Standard
  // error is duplicated from it afterwards, so both streams land interleaved in one file.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The child must not inherit the controlling side, or that side would stay open inside the
  // installer.
  if (_terminal >= 0) posix_spawn_file_actions_addclose(&actions, _terminal);
  if (!options.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  std::string program = installer;
  std::vector<std::string> words{program};
  if (!options.user.empty()) {
    // -m keeps the environment built above; -- ends runuser's own options before the program's
    // path. A wrapper is ignored when a user is given.
    program = "/usr/sbin/runuser";
    words = {program, "-m", "-u", options.user, "--", installer};
  } else if (!options.wrapper.empty()) {
    program = options.wrapper.front();
    words = options.wrapper;
    words.push_back(installer);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A failed spawn leaves _pid at -1: `started` is then false, and the wait calls return the
  // default end.
  if (posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (_pid > 0 && _terminal >= 0 && !options.terminal_input.empty()) {
    // Canonical input: each line waits in the terminal until it is read.
    const std::string& text = options.terminal_input;
    if (write(_terminal, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      // A short write shows as a chooser that was not answered.
    }
  }
}

Child::~Child() {
  // A child that was never reaped is killed and reaped here, so no process outlives its test; the
  // output file is removed as well.
  if (_pid > 0 && !_waited) {
    kill_now();
    wait();
  }
  if (_terminal >= 0) close(_terminal);
  std::error_code ignored;
  fs::remove(_output, ignored);
}

void Child::kill_now() {
  if (_pid > 0 && !_waited) ::kill(_pid, SIGKILL);
}

ChildEnd Child::wait() {
  // Once the child is reaped, or when it never started, the recorded end is returned again.
  if (_waited || _pid <= 0) return _end;
  const auto deadline = testsupport::hang_deadline();
  int status = 0;
  for (;;) {
    // Polls every 2 ms rather than blocking, so the hang deadline can be kept; EINTR just polls
    // again.
    const pid_t done = waitpid(_pid, &status, WNOHANG);
    if (done == _pid) break;
    if (done < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(_pid, SIGKILL);
      waitpid(_pid, &status, 0);
      // The note goes first, and `reaped` then appends the child's output after it.
      _end.output = "(killed: still running after the hang margin)\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  reaped(status);
  return _end;
}

bool Child::wait_stopped() {
  if (_waited || _pid <= 0) return false;
  const auto deadline = testsupport::hang_deadline();
  for (;;) {
    int status = 0;
    // WUNTRACED also reports a stop. A stop is not a reap, so the child can still be waited for
    // later.
    const pid_t done = waitpid(_pid, &status, WNOHANG | WUNTRACED);
    if (done == _pid && WIFSTOPPED(status)) return true;
    if (done == _pid) {
      reaped(status);
      return false;
    }
    if (done < 0 && errno != EINTR) return false;
    // When the margin runs out, this returns false with the child still running and unreaped.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool Child::ended() {
  if (_waited || _pid <= 0) return true;
  int status = 0;
  pid_t done;
  // Retries on EINTR; done is 0 while the child is still running.
  while ((done = waitpid(_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (done == 0) return false;
  reaped(status);
  return true;
}

void Child::reaped(int status) {
  // `_waited` is set first, so later waits and the destructor leave the pid alone. The output is
  // read only now, when the child can write no more.
  _waited = true;
  // exit_code stays -1 when a signal ended the child, and signal stays 0 when it exited normally.
  if (WIFEXITED(status)) _end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) _end.signal = WTERMSIG(status);
  _end.output += read_text(_output);
}

}  // namespace installer_e2e
