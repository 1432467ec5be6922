/*
 * The timer thread's side of Clock. Callers on any thread turn add and remove into pooled request
 * cells with an absolute due time, push them on a lock-free queue and signal the thread. run
 * drains the requests into its due-time multimap, sleeps until the earliest timer is due or a
 * signal arrives, and hands each due timer to the run-loop manager.
 */
#include "nuv/task/Clock.h"

#include <algorithm>

#include "nuv/sys/TimerReliable.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopManager.h"

namespace nuv::task {
namespace {

// 0 never made, 1 alive, 2 gone. Gone is for good: a timer detached during
// the exit destruction must not start a fresh clock thread nobody joins.
std::atomic<int> g_state{0};

}  // namespace

// Two cells are put in the pool before the thread starts; the state moves from 0 to 1 only, so a
// clock already marked gone stays gone.
Clock::Clock()
    : _time(sys::TimerReliable::use_instance()),
      _manager(RunLoopManager::use_instance()),
      _events(EventProvider::use_instance()) {
  _pool.expand_to(2);
  start();
  int never_made = 0;
  g_state.compare_exchange_strong(never_made, 1);
}

bool Clock::is_alive() { return g_state.load() != 2; }

Clock::~Clock() {
  // Marked gone before stopping, so is_alive is false while the thread winds down.
  g_state.store(2);
  // The thread must be gone before the map, the pool and the queue are.
  kill_thread();
  wait_for_death(-1.0);
}

void Clock::kill_thread() {
  // The exchange lets only the first caller, whether kill_thread or the destructor, call kill.
  if (!_killed.exchange(true)) kill();
}

void Clock::add(RunLoopBase* loop, Timer* timer, double delay) { request(Kind_ARM, loop, timer, delay); }

void Clock::remove(RunLoopBase* loop, Timer* timer) { request(Kind_DISARM, loop, timer, 0.0); }

void Clock::request(int kind, RunLoopBase* loop, Timer* timer, double delay) {
  // The due time is fixed on the caller's thread, so the queue delay does not lengthen the timer.
  const double now = _time.get();
  auto* cell = _pool.take(true);
  cell->_val = Event{kind, now + delay, loop, timer};
  _request_queue.push(cell);
  _sync.signal(1);
}

void Clock::run() {
  for (;;) {
    // Requests are drained before the wait is computed, so a newly armed earlier timer shortens
    // the sleep.
    while (auto* cell = _request_queue.pop()) {
      const Event& request = cell->_val;
      if (request._kind == Kind_ARM) {
        _timer_map.emplace(request._due, Entry{request._run_loop, request._timer});
      } else {
        // Every matching arming is removed, whatever its due time.
        for (auto it = _timer_map.begin(); it != _timer_map.end();) {
          if (it->second._run_loop == request._run_loop && it->second._timer == request._timer)
            it = _timer_map.erase(it);
          else
            ++it;
        }
      }
      _pool.give_back(cell);
    }
    double wait = -1.0;
    // A negative wait sleeps until a signal; a past-due timer gives 0, so with timers due at 10.0
    // and 10.5 and the time now 10.2, the wait is 0.
    if (!_timer_map.empty()) wait = std::max(0.0, _timer_map.begin()->first - _time.get());
    _sync.wait(wait);
    const double now = _time.get();
    while (!_timer_map.empty() && _timer_map.begin()->first <= now) {
      // The entry is copied before erase, because erasing destroys the map node.
      Entry entry = _timer_map.begin()->second;
      _timer_map.erase(_timer_map.begin());
      _manager.timer_fired(*entry._run_loop, *entry._timer);
    }
  }
}

}  // namespace nuv::task
