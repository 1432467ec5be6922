// The steps of file work, as points a test build may watch: data writes
// (an append, such as a log line, is none),
// fills of a temporary file, copy chunks, renames, trash moves, workshops
// made, locked and taken, folders made, ended runs' leftovers locked before
// their removal, writes of a link or menu entry (each StepKind), and the
// moment a staged copy has its name beside its target (named_point); and
// the moves' choices (across file systems, a copy into the trash for a
// link refused). The program itself never ends, stops or changes course at
// them. The installer's test build sets the hooks before main
// (win32_step_switches: testing/step_switches.cpp); without them each point
// does nothing.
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
