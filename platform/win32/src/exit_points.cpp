// The steps of file work (data writes, copy chunks, renames, trash moves)
// and the moves' choices, as points a test build may watch: the program
// itself never ends, stops or changes course at them. The installer's test
// build sets the hooks before main (win32_step_switches:
// testing/step_switches.cpp); without them each point does nothing.
#include "file_internal.h"

namespace win32 {

constinit const StepHooks* g_step_hooks = nullptr;

bool steps_watched() { return g_step_hooks != nullptr && g_step_hooks->watched(); }

void exit_point(StepKind kind) {
  if (g_step_hooks != nullptr) g_step_hooks->step(kind);
}

void named_point() {
  if (g_step_hooks != nullptr) g_step_hooks->named();
}

bool forced_cross_device() { return g_step_hooks != nullptr && g_step_hooks->cross_device(); }

bool forced_trash_copy() { return g_step_hooks != nullptr && g_step_hooks->trash_copy(); }

}  // namespace win32
