// The Win32 side of nuv::sys::ThreadSync: an unnamed semaphore with an
// initial count of 0 and a maximum of 123456789.
#pragma once

#include <windows.h>

namespace nuv::sys {

class ThreadSyncImpl {
 public:
  ThreadSyncImpl();
  virtual ~ThreadSyncImpl();
  ThreadSyncImpl(const ThreadSyncImpl&) = delete;
  ThreadSyncImpl& operator=(const ThreadSyncImpl&) = delete;

  void signal(int count);
  bool wait(double seconds);

 private:
  HANDLE _handle;
};

}  // namespace nuv::sys
