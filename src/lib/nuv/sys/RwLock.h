// Reader/writer lock with writer preference (two counters and five locks):
//   S0 guards `_readers`, S1 guards `_writers`, S2 is the entry gate every
//   locker passes first, S3 is the readers' gate (held by the writers as a
//   group while any writer waits or writes), S4 is the resource (held by the
//   readers as a group or by one writer).
// S3 and S4 are taken by the first member of a group and released by the
// last, which may be another thread, so they are ownerless binary semaphores;
// S0 to S2 are critical sections held within one call.
//
//   lock.lock_read();  ... read ...  lock.unlock_read();
//   lock.lock_write(); ... write ... lock.unlock_write();
//
// A thread must not take the write lock while it holds the read lock, nor
// the read lock twice while a writer may be waiting.
#pragma once

#include <windows.h>

namespace nuv::sys {

class RwLock {
 public:
  RwLock();
  ~RwLock();
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  void lock_read();
  void unlock_read();
  void lock_write();
  void unlock_write();

 private:
  CRITICAL_SECTION _readers_cs;  // S0
  CRITICAL_SECTION _writers_cs;  // S1
  CRITICAL_SECTION _entry_cs;    // S2
  HANDLE _readers_gate;          // S3
  HANDLE _resource;              // S4
  int _readers = 0;
  int _writers = 0;
};

}  // namespace nuv::sys
