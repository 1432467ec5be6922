// The timer thread: one process-wide thread that keeps every armed timer in
// due-time order, sleeps until the earliest is due (or a request arrives),
// and then posts a timer event to the timer's run loop through the run-loop
// manager. Loops arm and disarm timers by lock-free requests in pooled
// cells, so the thread alone owns its map and needs no lock. The thread
// starts at the first use of the singleton and runs until `kill_thread`, or
// until the clock goes at exit: the process clock, the run-loop manager and
// the event pool the thread uses are made before the clock, and so go after
// it.
//
//   nuv::task::Clock::use_instance().add(&loop, &timer, 0.1);
//   nuv::task::Clock::use_instance().kill_thread();   // at shut-down
#pragma once

#include <atomic>
#include <map>

#include "nuv/conc/CellPool.h"
#include "nuv/conc/LockFreeQueue.h"
#include "nuv/sys/ThreadBase.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::sys {
class TimerReliable;
}

namespace nuv::task {

class EventProvider;
class RunLoopBase;
class RunLoopManager;
class Timer;

class Clock : public util::SingletonBase<Clock>, public sys::ThreadBase {
 public:
  enum Kind { Kind_ARM = 0, Kind_DISARM = 1 };

  // A timer request, the value of a pool cell (zero-filled when new).
  struct Event {
    int _kind;
    double _due;
    RunLoopBase* _run_loop;
    Timer* _timer;
  };

  ~Clock() override;

  // Arms the timer `delay` seconds from now; any thread.
  void add(RunLoopBase* loop, Timer* timer, double delay);
  // Disarms every arming of the timer for the loop; any thread.
  void remove(RunLoopBase* loop, Timer* timer);
  void kill_thread();
  // False once the clock is gone at exit, for good.
  static bool is_alive();

 protected:
  void run() override;

 private:
  friend class util::SingletonBase<Clock>;
  Clock();

  struct Entry {
    RunLoopBase* _run_loop;
    Timer* _timer;
  };

  void request(int kind, RunLoopBase* loop, Timer* timer, double delay);

  sys::TimerReliable& _time;
  RunLoopManager& _manager;
  // Each firing takes an event from it (RunLoopBase::timer_fired).
  EventProvider& _events;
  std::multimap<double, Entry> _timer_map;
  sys::ThreadSync _sync;
  conc::CellPool<Event> _pool;
  conc::LockFreeQueue<Event> _request_queue;
  std::atomic<bool> _killed{false};
};

}  // namespace nuv::task
