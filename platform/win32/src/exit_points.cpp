// Injected ends for kill tests: a process started with VELBRIN_EXIT_AT=k ends
// abruptly (as a kill would) at its k-th data write, copy chunk, rename or
// trash move, before doing it. VELBRIN_FORCE_EXDEV=1 makes every move act
// as one across file systems. VELBRIN_STEP_TRACE=<file> appends one line per
// step, "<number> <kind>", so a test can tell which steps change targets
// (renames and trash moves) and which only fill a temporary file.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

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
    case StepKind::kCopyChunk:
      return "copy";
    case StepKind::kRename:
      return "rename";
    case StepKind::kTrash:
      return "trash";
  }
  return "?";
}

}  // namespace

void exit_point(StepKind kind) {
  static std::atomic<long> count{0};
  const long step = exit_step();
  const int fd = trace_fd();
  if (step <= 0 && fd < 0) return;
  const long number = ++count;
  if (number == step) _exit(86);
  if (fd >= 0) {
    char line[48];
    const int len = std::snprintf(line, sizeof line, "%ld %s\n", number, kind_name(kind));
    if (len > 0 && write(fd, line, static_cast<size_t>(len)) < 0) {
      // A trace that cannot be written shows as a short one.
    }
  }
}

bool forced_cross_device() {
  static const bool forced = [] {
    const char* value = std::getenv("VELBRIN_FORCE_EXDEV");
    return value && value[0] == '1';
  }();
  return forced;
}

}  // namespace win32
