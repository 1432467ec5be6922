#include "nuv/sys/CritSec.h"

namespace nuv::sys {

CritSec::CritSec(Mutex& mutex, bool lock_now) : _mutex(&mutex) {
  if (lock_now) lock();
}

CritSec::~CritSec() {
  if (_locked) {
    try {
      unlock();
    } catch (...) {
      // A destructor must not throw; the failure is in the log already.
    }
  }
}

void CritSec::lock() {
  if (_locked) return;
  _mutex->lock();
  _locked = true;
}

void CritSec::unlock() {
  if (!_locked) return;
  _locked = false;
  _mutex->unlock();
}

}  // namespace nuv::sys
