// The built installer run as a user runs it: a child process with its own
// emulated world, input file, picture folder and (where a case needs one) a
// terminal for its standard input; its output is kept, and it can be ended
// with a signal at any moment.
//
//   installer_e2e::ChildOptions options;
//   options.world = world;
//   installer_e2e::Child child(options);
//   const installer_e2e::ChildEnd end = child.wait();   // exit code or signal
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hang_limit.h"

namespace installer_e2e {

struct ChildOptions {
  std::filesystem::path world;   // VELBRIN_WORLD (and beside it the output)
  // Given: no emulated world; the program runs as a Linux user whose HOME
  // this is, with the XDG folders at their defaults below it.
  std::filesystem::path home;
  std::filesystem::path input;   // VELBRIN_INSTALLER_INPUT ("" the program's default)
  std::filesystem::path pages;   // VELBRIN_INSTALLER_PAGES ("" inside the world)
  bool headless = true;          // VELBRIN_HEADLESS=1, else the test run's DISPLAY
  long exit_at = 0;              // VELBRIN_EXIT_AT: ends at that write, copy chunk, rename or trash
  std::filesystem::path trace;   // VELBRIN_STEP_TRACE
  // Given: standard input is a terminal that receives this text.
  std::string terminal_input;
  bool with_terminal = false;
  std::map<std::string, std::string> environment;  // more variables
  // Given: the program runs as this user (through runuser, the test being
  // root), with the environment above.
  std::string user;
  std::filesystem::path directory;  // given: its working folder
  // Given: the program is started through this command (its words, then
  // the program's path), such as one that runs it in namespaces of its own.
  std::vector<std::string> wrapper;
};

struct ChildEnd {
  int exit_code = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string output;  // standard output and error, interleaved
};

class Child {
 public:
  explicit Child(const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return _pid; }
  bool started() const { return _pid > 0; }
  // Waits for the end; a child still running after the hang margin
  // (hang_limit.h) is killed (a hung installer fails its case rather than
  // the whole run).
  ChildEnd wait();
  // Whether the child has ended (it is then reaped; `wait` answers at once).
  bool ended();
  // Waits until the child stops (SIGSTOP) or ends; whether it stopped (not
  // after a hang).
  bool wait_stopped();
  void kill_now();

 private:
  void reaped(int status);

  pid_t _pid = -1;
  int _terminal = -1;  // the terminal's controlling side
  std::filesystem::path _output;
  bool _waited = false;
  ChildEnd _end;
};

// The options of a run as a Linux user with a home of its own (no emulated
// world), typing `input`, with `tmp` its temporary folder (TMPDIR): its
// output is `output` + ".output", its pictures go below the home. The home
// and the temporary folder are made.
ChildOptions home_run(const std::filesystem::path& output, const std::filesystem::path& home,
                      const std::filesystem::path& tmp, const std::filesystem::path& input);
// Makes the run `user`'s (the test being root), who is given the run's home
// and temporary folder; what failed, "" when nothing did.
std::string run_as(ChildOptions& options, const std::string& user);

// The program under test, and its test build: the same program with the
// step switches (VELBRIN_EXIT_AT and the others), which a child whose options
// set any of them runs.
std::filesystem::path installer_program();
std::filesystem::path installer_test_program();
// Where the program writes its log in a world.
std::filesystem::path log_file(const std::filesystem::path& world);
std::string read_text(const std::filesystem::path& path);

}  // namespace installer_e2e
