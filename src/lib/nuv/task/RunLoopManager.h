// Which run loop belongs to which thread, and which loops are alive. Posts to
// observers and timer firings go through the manager: under its read lock a
// loop that is no longer registered is never touched (the post is dropped),
// and under its write lock a loop is registered or unregistered, so a post
// never reaches a loop whose unregistration has completed. Threads register
// and unregister their loops in nested order.
//
//   nuv::task::RunLoopManager::use_instance().register_run_loop(&gui_loop);
//   ...
//   nuv::task::RunLoopManager::use_instance().unregister_run_loop(&gui_loop);
#pragma once

#include <map>
#include <set>
#include <vector>

#include "nuv/sys/RwLock.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::task {

class Event;
class RunLoopBase;
class Timer;

class RunLoopManager : public util::SingletonBase<RunLoopManager> {
 public:
  ~RunLoopManager() override = default;

  void register_run_loop(RunLoopBase* loop);
  // Removes the calling thread's last registered loop and forgets `loop`.
  void unregister_run_loop(RunLoopBase* loop);
  // Posts to the loop's observer when the loop is alive; otherwise the event
  // is dropped and its cell returns to the pool.
  void post(RunLoopBase& loop, Event& event);
  void timer_fired(RunLoopBase& loop, Timer& timer);
  // The last loop the calling thread registered, or null.
  RunLoopBase* get_current_run_loop();

 private:
  friend class util::SingletonBase<RunLoopManager>;
  RunLoopManager() = default;

  sys::RwLock _lock;
  std::map<unsigned, std::vector<RunLoopBase*>> _loops_per_thread;
  std::set<RunLoopBase*> _live_loops;
};

}  // namespace nuv::task
