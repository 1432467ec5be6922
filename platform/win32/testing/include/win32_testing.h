// Controls that tests use to drive the platform stand-in: failure injection,
// the clock offset, the debug-output sink and the emulated world's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "win32/seams.h"
#include "win32/world.h"

namespace win32test {

// The environment variable naming the folder of the emulated world (registry
// hives, special folders, trash, MIDI port list).
using win32::kWorldVariable;

// The next `count` calls of the named API function fail with `error` as their
// last error (for example inject_failure("SetThreadPriority", 5)).
using win32::seams::inject_failure;
using win32::seams::clear_injected_failures;

// Moves every stand-in clock (timeGetTime, GetTickCount, the performance
// counter) by `ms` milliseconds; waits and sleeps are not affected.
using win32::seams::advance_clock_ms;
using win32::seams::clock_offset_ms;
// Stops (true) or restarts (false) the stand-in clocks, so that they move only
// by advance_clock_ms; a restarted clock goes on from where it stood.
using win32::seams::hold_clock;

// Receives OutputDebugString texts instead of standard error; an empty
// function restores standard error.
using win32::seams::set_debug_sink;

// The world folder (empty when the variable is not set).
using win32::seams::world_folder;

// Whether moves sync what they move to the disk (the default); off only to
// measure what the syncing costs.
using win32::seams::set_durable_moves;

}  // namespace win32test
