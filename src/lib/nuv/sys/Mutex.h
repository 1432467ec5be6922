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

namespace nuv::sys {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Throws std::runtime_error when the calling thread holds the mutex already
  // (it stays held once).
  void lock();
  // Throws std::runtime_error when the calling thread does not hold the mutex
  // (nothing is released).
  void unlock();

  // Initialises one critical section with a spin count of 1000. Answers null,
  // or a message (in a per-thread buffer) when the initialisation failed.
  static const char* Mutex_init(CRITICAL_SECTION& section);

 private:
  CRITICAL_SECTION _section;
  bool _locked = false;
};

}  // namespace nuv::sys
