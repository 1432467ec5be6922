/*
 * Keeps per-thread stacks of loops and the set of live loops behind one reader-writer lock. The
 * two scoped guards release that lock on every return path.
 */
#include "nuv/task/RunLoopManager.h"

#include "nuv/sys/ThreadMgr.h"
#include "nuv/task/Event.h"
#include "nuv/task/RunLoopBase.h"

namespace nuv::task {
namespace {

class ReadLock {
 public:
  explicit ReadLock(sys::RwLock& lock) : _lock(lock) { _lock.lock_read(); }
  ~ReadLock() { _lock.unlock_read(); }

 private:
  sys::RwLock& _lock;
};

class WriteLock {
 public:
  explicit WriteLock(sys::RwLock& lock) : _lock(lock) { _lock.lock_write(); }
  ~WriteLock() { _lock.unlock_write(); }

 private:
  sys::RwLock& _lock;
};

}  // namespace

void RunLoopManager::register_run_loop(RunLoopBase* loop) {
  WriteLock lock(_lock);
  // operator[] creates the thread's stack at its first registration, and the loop goes on top.
  _loops_per_thread[sys::ThreadMgr::get_current_thread_id()].push_back(loop);
  _live_loops.insert(loop);
}

void RunLoopManager::unregister_run_loop(RunLoopBase* loop) {
  WriteLock lock(_lock);
  auto it = _loops_per_thread.find(sys::ThreadMgr::get_current_thread_id());
  if (it != _loops_per_thread.end()) {
    // Pops the top whichever loop is passed, relying on nested order; an emptied stack is erased
    // so lookups find no entry.
    if (!it->second.empty()) it->second.pop_back();
    if (it->second.empty()) _loops_per_thread.erase(it);
  }
  _live_loops.erase(loop);
}

void RunLoopManager::post(RunLoopBase& loop, Event& event) {
  {
    ReadLock lock(_lock);
    // Delivery happens under the read lock, so no unregistration can complete meanwhile; the
    // give-back after it runs outside the lock.
    if (_live_loops.count(&loop)) {
      loop.post_to_observer(event);
      return;
    }
  }
  event.give_back();
}

void RunLoopManager::timer_fired(RunLoopBase& loop, Timer& timer) {
  ReadLock lock(_lock);
  // A firing for a loop that is no longer registered is not delivered.
  if (_live_loops.count(&loop)) loop.timer_fired(timer);
}

RunLoopBase* RunLoopManager::get_current_run_loop() {
  ReadLock lock(_lock);
  auto it = _loops_per_thread.find(sys::ThreadMgr::get_current_thread_id());
  return it == _loops_per_thread.end() || it->second.empty() ? nullptr : it->second.back();
}

}  // namespace nuv::task
