// A counting semaphore for start, stop, wake-up and reply handshakes between
// threads. Any thread may signal; each unit wakes one waiter.
//
//   nuv::sys::ThreadSync started;
//   // worker:  started.signal();
//   // owner:   if (started.wait(2.0)) { /* timed out */ }
#pragma once

namespace nuv::sys {

class ThreadSyncImpl;

class ThreadSync {
 public:
  ThreadSync();
  ~ThreadSync();
  ThreadSync(const ThreadSync&) = delete;
  ThreadSync& operator=(const ThreadSync&) = delete;

  // Releases `count` units at once; a count below 1 does nothing.
  void signal(int count = 1);
  // Takes one unit. A negative time-out waits without limit. Answers true
  // when it timed out, false when a unit was taken.
  bool wait(double seconds = -1.0);

 private:
  ThreadSyncImpl* _impl;
};

}  // namespace nuv::sys
