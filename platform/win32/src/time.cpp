/*
 * Serves the Win32 tick and performance-counter calls from the monotonic clock plus a millisecond
 * offset that the seams can advance and can freeze. Every reading goes through base_ns plus
 * g_offset_ms, so tick counts and the performance counter stay in step.
 */
#include <time.h>

#include <atomic>

#include "stand_in.h"
#include "win32/seams.h"

namespace {

// Added to every reading; advance_clock_ms grows it and releasing a hold shrinks it.
std::atomic<int64_t> g_offset_ms{0};
// While held, the clocks read the monotonic time taken when the hold began.
std::atomic<bool> g_held{false};
std::atomic<int64_t> g_held_ns{0};

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t base_ns() { return g_held.load() ? g_held_ns.load() : monotonic_ns(); }

}  // namespace

namespace win32 {
int64_t now_ms() { return base_ns() / 1000000 + g_offset_ms.load(std::memory_order_relaxed); }
}  // namespace win32

namespace win32::seams {
void advance_clock_ms(int64_t ms) { g_offset_ms.fetch_add(ms); }
int64_t clock_offset_ms() { return g_offset_ms.load(); }
void hold_clock(bool hold) {
  // A repeated call with the current state does nothing, so the held time is not taken again.
  if (hold == g_held.load()) return;
  if (hold) {
    // Stored before the flag, so a reader that sees the hold also sees its time.
    g_held_ns.store(monotonic_ns());
    g_held.store(true);
  } else {
    // Go on from the held time: the time spent held never shows.
    g_offset_ms.fetch_sub(monotonic_ns() / 1000000 - g_held_ns.load() / 1000000);
    g_held.store(false);
  }
}
}  // namespace win32::seams

extern "C" {

// Cut to 32 bits, so the count wraps every 2^32 ms, about 49.7 days.
DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(static_cast<uint64_t>(win32::now_ms())); }
DWORD WINAPI GetTickCount(void) { return timeGetTime(); }
ULONGLONG WINAPI GetTickCount64(void) { return static_cast<ULONGLONG>(win32::now_ms()); }

// Any non-zero period is accepted and nothing changes.
MMRESULT WINAPI timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
MMRESULT WINAPI timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  // Counts nanoseconds to match the frequency of 1000000000, so the offset is scaled from ms by
  // 1000000.
  count->QuadPart = base_ns() + g_offset_ms.load(std::memory_order_relaxed) * 1000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

}  // extern "C"
