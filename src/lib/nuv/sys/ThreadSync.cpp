/*
 * Forwards to a ThreadSyncImpl owned by raw pointer and deleted in the destructor; signal drops
 * counts below 1 first.
 */
#include "nuv/sys/ThreadSync.h"

#include "nuv/sys/win32/ThreadSyncImpl.h"

namespace nuv::sys {

ThreadSync::ThreadSync() : _impl(new ThreadSyncImpl) {}

ThreadSync::~ThreadSync() { delete _impl; }

void ThreadSync::signal(int count) {
  if (count < 1) return;
  _impl->signal(count);
}

bool ThreadSync::wait(double seconds) { return _impl->wait(seconds); }

}  // namespace nuv::sys
