// Controls that tests use to drive the platform stand-in: failure injection,
// the clock offset, the debug-output sink and the emulated world's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace win32test {

// The environment variable naming the folder of the emulated world (registry
// hives, special folders, trash, MIDI port list).
constexpr const char* kWorldVariable = "VELBRIN_WORLD";

// The next `count` calls of the named API function fail with `error` as their
// last error (for example inject_failure("SetThreadPriority", 5)).
void inject_failure(const char* function, uint32_t error, int count = 1);
void clear_injected_failures();

// Moves every stand-in clock (timeGetTime, GetTickCount, the performance
// counter) by `ms` milliseconds; waits and sleeps are not affected.
void advance_clock_ms(int64_t ms);
int64_t clock_offset_ms();
// Stops (true) or restarts (false) the stand-in clocks, so that they move only
// by advance_clock_ms; a restarted clock goes on from where it stood.
void hold_clock(bool hold);

// Receives OutputDebugString texts instead of standard error; an empty
// function restores standard error.
void set_debug_sink(std::function<void(const std::string&)> sink);

// The world folder (empty when the variable is not set).
std::string world_folder();

// Whether moves sync what they move to the disk (the default); off only to
// measure what the syncing costs.
void set_durable_moves(bool durable);

}  // namespace win32test
