// A scoped lock of a nuv::sys::Mutex: unlocks in its destructor when this
// scope holds the mutex. A local object of one thread, never shared.
#pragma once

#include "nuv/sys/Mutex.h"

namespace nuv::sys {

class CritSec {
 public:
  explicit CritSec(Mutex& mutex, bool lock_now = true) : _mutex(&mutex) {
    if (lock_now) lock();
  }
  virtual ~CritSec() {
    if (_locked && !_mutex->release_if_held()) report_unlock_failure();
  }
  CritSec(const CritSec&) = delete;
  CritSec& operator=(const CritSec&) = delete;

  // Inline: a scoped lock is on every guarded path, and the calls cost more
  // than the work.
  void lock() {
    if (_locked) return;
    _mutex->lock();
    _locked = true;
  }
  void unlock() {
    if (!_locked) return;
    _locked = false;
    _mutex->unlock();
  }

 private:
  // Logs the failed unlock for the destructor, which must not throw.
  void report_unlock_failure() noexcept;

  Mutex* _mutex;
  bool _locked = false;
};

}  // namespace nuv::sys
