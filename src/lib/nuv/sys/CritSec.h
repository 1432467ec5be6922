// A scoped lock of a nuv::sys::Mutex: unlocks in its destructor when this
// scope holds the mutex. A local object of one thread, never shared.
#pragma once

#include "nuv/sys/Mutex.h"

namespace nuv::sys {

class CritSec {
 public:
  explicit CritSec(Mutex& mutex, bool lock_now = true);
  virtual ~CritSec();
  CritSec(const CritSec&) = delete;
  CritSec& operator=(const CritSec&) = delete;

  void lock();
  void unlock();

 private:
  Mutex* _mutex;
  bool _locked = false;
};

}  // namespace nuv::sys
