/*
 * Takes events in from any thread and processes them on the owner thread. post flags a pool cell
 * as queued, enqueues it and counts it pending. The owner's pass (begin_process, process_events,
 * end_process) pops the cells, dispatches on the leading EventType and gives each cell back.
 * Adding and removing observers and timers only marks their entries, and begin_process is the only
 * place that erases removed observer entries, so the lists stay stable while delegates run. The
 * _processing flag keeps passes from nesting.
 */
#include "nuv/task/RunLoopBase.h"

#include "nuv/conc/AioAdd.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/task/Clock.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/task/Timer.h"
#include "nuv/util/log_fmt.h"

namespace nuv::task {
namespace {

// Gives the handled event back whatever way its handler left.
struct GiveBack {
  Event& event;
  ~GiveBack() { event.give_back(); }
};

}  // namespace

// Removed entries are skipped because their observer may already be destroyed or attached to
// another loop; live ones lose their pointer so they cannot reach the freed loop.
RunLoopBase::~RunLoopBase() {
  if (EventProvider::is_alive()) drop_events();
  // Observers and timers that outlive the loop must not reach back into it.
  for (ObserverEntry& entry : _observer_list)
    if (entry.state != State_REMOVED) entry.observer->_run_loop.store(nullptr);
  for (TimerEntry& entry : _timer_list) {
    // A timer since re-added to another loop keeps that loop; when the clock is gone at exit,
    // detach is skipped but the pointer is still cleared.
    if (entry.state == State_REMOVED || entry.timer->_run_loop != this) continue;
    if (Clock::is_alive()) entry.timer->detach();
    entry.timer->_run_loop = nullptr;
  }
}

// Ownership is claimed only while unset; a false answer from do_run releases it, so the next run
// on any thread claims it anew.
bool RunLoopBase::run() {
  if (_owner_unset.load()) {
    _owner_thread_id.store(sys::ThreadMgr::get_current_thread_id());
    _owner_unset.store(false);
  }
  bool result = do_run();
  if (!result) {
    _owner_thread_id.store(sys::ThreadMgr::get_invalid_thread_id());
    _owner_unset.store(true);
  }
  // A foreign stop is blocked on _stop_sync until this point, which is reached only after do_run
  // has returned.
  if (_stop_from_other_thread) {
    _stop_from_other_thread = false;
    _stop_sync.signal(1);
  }
  return result;
}

void RunLoopBase::stop() {
  // Judged before posting: a stop posted on the owner thread must not wait, because that same
  // thread is the one that would handle it.
  const bool foreign = _owner_thread_id.load() != sys::ThreadMgr::get_current_thread_id();
  Event& event = take_event(NUV_TASK_EVENT_NAME);
  event.push(EventType_STOP);
  event.push(foreign);
  post(event);
  if (foreign) _stop_sync.wait(-1.0);
}

void RunLoopBase::timer_fired(Timer& timer) {
  Event& event = take_event(NUV_TASK_EVENT_NAME);
  event.push(EventType_TIMER);
  event.push(&timer);
  post(event);
}

void RunLoopBase::post(Event& event) {
  EventCell* cell = event._cell;
  if (!cell) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "post(): event %1% comes from no pool.",
                  event.get_name());
    return;
  }
  if (cell->_val._queued.exchange(true)) {
    util::log_fmt(util::LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "post(): event %1% is queued already.",
                  event.get_name());
    return;
  }
  _event_queue.push(cell);
  long before, after;
  conc::aio_exec(_nbr_pending, conc::AioAdd<long>(1), before, after);
  // Only the post that finds the count at 0 or below wakes the owner: three posts to an idle loop
  // see 0, 1 and 2 before adding, so do_signal runs once.
  if (before <= 0) do_signal();
}

void RunLoopBase::post_to_observer(Event& event) {
  // The type goes in front of the observer pushed by Observer::post, so the event reads type,
  // observer, then the poster's arguments.
  event.push_front(EventType_OBSERVER);
  post(event);
}

// Linear search; with live_only, removed entries are not found, so events for a removed observer
// or timer are dropped by the caller.
RunLoopBase::ObserverEntry* RunLoopBase::find_observer(const Observer* observer, bool live_only) {
  for (ObserverEntry& entry : _observer_list)
    if (entry.observer == observer && !(live_only && entry.state == State_REMOVED)) return &entry;
  return nullptr;
}

RunLoopBase::TimerEntry* RunLoopBase::find_timer(const Timer* timer, bool live_only) {
  for (TimerEntry& entry : _timer_list)
    if (entry.timer == timer && !(live_only && entry.state == State_REMOVED)) return &entry;
  return nullptr;
}

void RunLoopBase::add_observer(Observer& observer) {
  // Re-adding revives the existing entry, even a removed one, as new, so an observer never has two
  // entries; it is activated and sorted at the next pass.
  if (ObserverEntry* entry = find_observer(&observer, false)) entry->state = State_NEW;
  else _observer_list.push_back({&observer, State_NEW});
  observer._run_loop.store(this);
  observer._attached_delegate.call();
}

void RunLoopBase::remove_observer(Observer& observer) {
  ObserverEntry* entry = find_observer(&observer, false);
  if (!entry) return;
  // The entry stays in the list until the next begin_process erases it, so a walk in progress
  // stays valid; the detached delegate runs while the loop pointer is still set.
  entry->state = State_REMOVED;
  observer._detached_delegate.call();
  observer._run_loop.store(nullptr);
}

void RunLoopBase::forget_observer(Observer& observer) {
  if (ObserverEntry* entry = find_observer(&observer, false)) entry->state = State_REMOVED;
  observer._run_loop.store(nullptr);
}

void RunLoopBase::add_timer(Timer& timer) {
  if (TimerEntry* entry = find_timer(&timer, false)) entry->state = State_NEW;
  else _timer_list.push_back({&timer, State_NEW});
  timer.attach(*this);
}

void RunLoopBase::remove_timer(Timer& timer) {
  TimerEntry* entry = find_timer(&timer, false);
  if (!entry) return;
  entry->state = State_REMOVED;
  timer.detach();
}

void RunLoopBase::forget_timer(Timer& timer) {
  // Unlike remove_timer, this leaves the clock alone: the Timer destructor that calls it detaches
  // the timer itself.
  if (TimerEntry* entry = find_timer(&timer, false)) entry->state = State_REMOVED;
}

void RunLoopBase::process() {
  if (!begin_process()) return;
  process_events();
  end_process();
}

bool RunLoopBase::begin_process() {
  // A re-entrant call during a pass begins nothing and answers false, so the caller must not call
  // end_process.
  if (_processing) return false;
  do_update_time();
  _processing = true;
  bool activated = false;
  for (auto it = _observer_list.begin(); it != _observer_list.end();) {
    if (it->state == State_REMOVED) {
      it = _observer_list.erase(it);
      continue;
    }
    if (it->state == State_NEW) {
      it->state = State_ACTIVE;
      activated = true;
    }
    ++it;
  }
  if (activated) {
    // std::list::sort is stable, so observers of equal priority keep the order they were added in.
    _observer_list.sort([](const ObserverEntry& a, const ObserverEntry& b) {
      return a.observer->_priority < b.observer->_priority;
    });
  }
  // Observers added by a begin delegate take part from the next pass on.
  size_t count = _observer_list.size();
  for (auto it = _observer_list.begin(); count > 0; ++it, --count)
    if (it->state != State_REMOVED) it->observer->_begin_delegate.call();
  return true;
}

void RunLoopBase::process_events() {
  while (EventCell* cell = _event_queue.pop()) {
    long before, after;
    // The count drops once per pop, mirroring post, so when the queue has drained it is back at 0
    // and the next post signals again.
    conc::aio_exec(_nbr_pending, conc::AioAdd<long>(-1), before, after);
    cell->_val._queued.store(false);
    Event& event = cell->_val._base;
    GiveBack give_back{event};
    switch (event.pop<EventType>()) {
      case EventType_OBSERVER: {
        auto* observer = event.pop<Observer*>();
        // An observer removed after the post has no live entry and is skipped; the guard still
        // returns the cell to the pool.
        if (find_observer(observer, true)) observer->_process_delegate.call(event);
        break;
      }
      case EventType_TIMER: {
        auto* timer = event.pop<Timer*>();
        if (find_timer(timer, true)) timer->fire();
        break;
      }
      case EventType_STOP: {
        const bool foreign = event.pop<bool>();
        // Every live observer's detached delegate is called, but its entry and loop pointer stay;
        // do_stop only ends do_run, and the flag lets run release a waiting foreign stopper.
        size_t count = _observer_list.size();
        for (auto it = _observer_list.begin(); count > 0; ++it, --count)
          if (it->state != State_REMOVED) it->observer->_detached_delegate.call();
        do_stop();
        if (foreign) _stop_from_other_thread = true;
        break;
      }
    }
  }
}

void RunLoopBase::end_process() {
  size_t count = _observer_list.size();
  for (auto it = _observer_list.begin(); count > 0; ++it, --count)
    if (it->state != State_REMOVED) it->observer->_end_delegate.call();
  _processing = false;
}

void RunLoopBase::shutdown() { drop_events(); }

// Keeps the pending count and queued flags as process_events would, so the loop stays usable after
// shutdown.
void RunLoopBase::drop_events() {
  while (EventCell* cell = _event_queue.pop()) {
    long before, after;
    conc::aio_exec(_nbr_pending, conc::AioAdd<long>(-1), before, after);
    cell->_val._queued.store(false);
    Event& event = cell->_val._base;
    util::log_fmt(util::LogMgr::Level_INFO, NUV_LOG_SRC, __LINE__, "event %1% dropped in run loop dtor",
                  event.get_name());
    event.give_back();
  }
}

}  // namespace nuv::task
