// Injected ends for kill tests: a process started with VELBRIN_EXIT_AT=k ends
// abruptly (as a kill would) at its k-th data write, copy chunk, rename or
// trash move, before doing it, as it makes its k-th workshop or folder, or
// at a step of writing a link or menu entry whole.
// VELBRIN_STOP_AT=k1,k2,... stops the whole process (SIGSTOP) at each of
// those steps instead, so that a test can kill it there, change what is
// around it or let it go on. VELBRIN_FORCE_EXDEV=1 makes every move act as
// one across file systems. VELBRIN_STEP_TRACE=<file> appends one line per
// step, "<number> <kind>", so a test can tell which steps change targets
// (renames and trash moves), which only fill a temporary file ("fill", a
// write into the temporary folder), which make folders ("workshop" as the
// private folder one is made in is made, "locked" once it is opened and
// locked, "taken" once it is checked and before the folder is made in it, "folder" as the folder is made in it),
// which clear an ended run's leftover ("leftover", once it is locked),
// which write links and menu entries ("entry") and which are other writes
// ("write"). An append (the program's log lines) is no step.
// VELBRIN_EXIT_NAMED=k ends the process once its k-th copy across file
// systems has its staged name beside the target and is not yet renamed
// over it: the one moment a copy lies there under a name of its own, which
// no counted step reaches (the rename step comes before the naming).
// VELBRIN_STOP_NAMED=k stops the whole process (SIGSTOP) there instead, so
// that a test can change what lies at that name before it goes on.
// VELBRIN_FORCE_TRASH_COPY=1 makes the trash refuse every hard link of an
// item it keeps beside the item's name, as the system does for another
// user's file: the item is copied into the trash instead.
//
// Only the installer's test build (nuv_pinst_installer_testing, the program
// the kill tests start) links this file: it reads the switches and hooks them
// into the stand-in's step points before main.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "file_internal.h"

namespace win32 {

namespace {

long exit_step() {
  static const long step = [] {
    const char* value = std::getenv("VELBRIN_EXIT_AT");
    return value ? std::strtol(value, nullptr, 10) : 0L;
  }();
  return step;
}

const std::set<long>& stop_steps() {
  static const std::set<long> steps = [] {
    std::set<long> list;
    const char* value = std::getenv("VELBRIN_STOP_AT");
    for (const char* p = value; p && *p;) {
      char* end = nullptr;
      const long step = std::strtol(p, &end, 10);
      if (end == p) break;
      if (step > 0) list.insert(step);
      p = *end == ',' ? end + 1 : end;
    }
    return list;
  }();
  return steps;
}

int trace_fd() {
  static const int fd = [] {
    const char* path = std::getenv("VELBRIN_STEP_TRACE");
    return path && path[0] ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  return fd;
}

const char* kind_name(StepKind kind) {
  switch (kind) {
    case StepKind::kWrite:
      return "write";
    case StepKind::kFill:
      return "fill";
    case StepKind::kCopyChunk:
      return "copy";
    case StepKind::kRename:
      return "rename";
    case StepKind::kTrash:
      return "trash";
    case StepKind::kWorkshop:
      return "workshop";
    case StepKind::kLocked:
      return "locked";
    case StepKind::kTaken:
      return "taken";
    case StepKind::kFolder:
      return "folder";
    case StepKind::kLeftover:
      return "leftover";
    case StepKind::kEntry:
      return "entry";
  }
  return "?";
}

bool watched() { return exit_step() > 0 || trace_fd() >= 0 || !stop_steps().empty(); }

void step(StepKind kind) {
  static std::atomic<long> count{0};
  if (!watched()) return;
  const long step = exit_step();
  const int fd = trace_fd();
  const long number = ++count;
  if (number == step) _exit(86);
  if (stop_steps().count(number) != 0) raise(SIGSTOP);
  if (fd >= 0) {
    char line[48];
    const int len = std::snprintf(line, sizeof line, "%ld %s\n", number, kind_name(kind));
    if (len > 0 && write(fd, line, static_cast<size_t>(len)) < 0) {
      // A trace that cannot be written shows as a short one.
    }
  }
}

long named_switch(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::strtol(value, nullptr, 10) : 0L;
}

void named() {
  static const long wanted = named_switch("VELBRIN_EXIT_NAMED");
  static const long stop = named_switch("VELBRIN_STOP_NAMED");
  static std::atomic<long> count{0};
  const long number = ++count;
  if (number == wanted) _exit(86);
  if (number == stop) raise(SIGSTOP);
}

bool cross_device() {
  static const bool forced = [] {
    const char* value = std::getenv("VELBRIN_FORCE_EXDEV");
    return value && value[0] == '1';
  }();
  return forced;
}

bool trash_copy() {
  static const bool forced = [] {
    const char* value = std::getenv("VELBRIN_FORCE_TRASH_COPY");
    return value && value[0] == '1';
  }();
  return forced;
}

constexpr StepHooks kHooks{watched, step, named, cross_device, trash_copy};

// Before main: the hooks are in place before any file work of the program.
[[maybe_unused]] const bool g_hooked = (g_step_hooks = &kHooks, true);

}  // namespace

}  // namespace win32
