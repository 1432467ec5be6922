// Injected ends for kill tests: a process started with VELBRIN_EXIT_AT=k ends
// abruptly (as a kill would) at its k-th data write, copy chunk, rename or
// trash move, before doing it. VELBRIN_FORCE_EXDEV=1 makes every move act
// as one across file systems.
#include <unistd.h>

#include <atomic>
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

}  // namespace

void exit_point() {
  static std::atomic<long> count{0};
  const long step = exit_step();
  if (step > 0 && ++count == step) _exit(86);
}

bool forced_cross_device() {
  static const bool forced = [] {
    const char* value = std::getenv("VELBRIN_FORCE_EXDEV");
    return value && value[0] == '1';
  }();
  return forced;
}

}  // namespace win32
