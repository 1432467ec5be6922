// A non-recursive mutex over a Win32 critical section (spin count 1000).
// `_locked` is true while some thread holds it: because the critical section
// itself is recursive, a second lock by the holder enters at once and finds
// the flag set, which is reported instead of deadlocking.
//
//   nuv::sys::Mutex mutex;
//   {
//     nuv::sys::CritSec scope(mutex);   // locked here, unlocked at scope end
//     ...
//   }
#pragma once

#include <windows.h>

#include <atomic>

namespace nuv::sys {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Inline, as the uncontended paths are a few instructions around the
  // section's own calls; the failures are out of line.
  //
  // Throws std::runtime_error when the calling thread holds the mutex already
  // (it stays held once).
  void lock() {
    EnterCriticalSection(&_section);
    if (_locked) relocked();
    _locked = true;
  }
  // Throws std::runtime_error when the calling thread does not hold the mutex
  // (nothing is released).
  void unlock() {
    if (!release_if_held()) not_locked();
  }

  // Initialises one critical section with a spin count of 1000. Answers null,
  // or a message (in a per-thread buffer) when the initialisation failed.
  static const char* Mutex_init(CRITICAL_SECTION& section);

 private:
  friend class CritSec;

  // Releases when the calling thread holds the mutex; false (nothing done)
  // otherwise. The section records its holder's thread id: only the holder
  // finds its own id there (another thread's read may be stale, but is never
  // its own id), so the flag is read by the holder alone, and a stray unlock
  // from another thread never releases someone else's lock.
  bool release_if_held() noexcept {
    if (std::atomic_ref<HANDLE>(_section.OwningThread).load(std::memory_order_relaxed) != self_marker() || !_locked)
      return false;
    _locked = false;
    LeaveCriticalSection(&_section);
    return true;
  }
  // The calling thread's id as the section records its holder, kept where
  // reading it costs one load rather than a call.
  static HANDLE self_marker() noexcept {
    const HANDLE marker = t_self_marker;
    return marker ? marker : first_self_marker();
  }
  static HANDLE first_self_marker() noexcept;
  static inline thread_local HANDLE t_self_marker = nullptr;

  // Undoes a second entry by the holder and throws.
  [[noreturn]] void relocked();
  [[noreturn]] static void not_locked();

  CRITICAL_SECTION _section;
  bool _locked = false;
};

}  // namespace nuv::sys
