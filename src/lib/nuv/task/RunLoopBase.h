// A run loop: the thread that owns it receives work through it. Objects that
// want work delivered on that thread attach an Observer; other threads post
// events to the observer (through RunLoopManager, so a post to a loop that
// has gone is dropped), and the loop hands them to the observer's process
// delegate in its next processing pass. Timers attached to the loop fire the
// same way. A pass: update the loop time, each observer's begin delegate
// (ascending priority, equal priorities in the order added), every queued
// event including those posted meanwhile, each observer's end delegate.
//
// Every event a loop processes starts with its EventType: 0 an event for an
// observer (then the observer), 1 a timer firing (then the timer), 2 a stop
// order. Observer entries go new -> active at the next pass -> removed
// (skipped at once, deleted at the following pass); timer entries are only
// ever marked, and revived when the timer is added again.
//
// `post` and `stop`, `timer_fired` and `signal` may be called from any
// thread; everything else (running, passes, adding and removing observers
// and timers, the delegates) happens on the owner thread, without locks.
// A post signals the owner only when the pending count was 0, so a burst of
// posts costs one wake-up.
//
//   loop.add_observer(observer);
//   loop.run();                 // until some thread calls loop.stop()
#pragma once

#include <atomic>
#include <list>

#include "nuv/conc/AtomicInt.h"
#include "nuv/conc/LockFreeQueue.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/task/Event.h"

namespace nuv::task {

class Observer;
class Timer;

class RunLoopBase {
 public:
  enum EventType { EventType_OBSERVER = 0, EventType_TIMER = 1, EventType_STOP = 2 };
  enum EntryState { State_NEW = 0, State_ACTIVE = 1, State_REMOVED = 2 };

  RunLoopBase() = default;
  // Drops the events still queued (each logged at level 4) and unlinks the
  // observers and timers still attached.
  virtual ~RunLoopBase();
  RunLoopBase(const RunLoopBase&) = delete;
  RunLoopBase& operator=(const RunLoopBase&) = delete;

  virtual double get_time() const = 0;

  // Makes the calling thread the owner when the loop has none, then runs it.
  // False when the loop has given up its owner thread.
  bool run();
  // Ends the loop at its stop event. From the owner thread it returns at
  // once; from another thread it returns only after the loop's `run` has
  // returned on the owner thread.
  void stop();
  // Called on the timer thread (through RunLoopManager): queues the firing.
  void timer_fired(Timer& timer);
  void post(Event& event);
  void post_to_observer(Event& event);

  void add_observer(Observer& observer);
  void remove_observer(Observer& observer);
  void add_timer(Timer& timer);
  void remove_timer(Timer& timer);

  void process();
  bool begin_process();
  void end_process();
  bool is_processing() const { return _processing; }
  void signal() { do_signal(); }
  // Drops the events still queued (each logged at level 4).
  void shutdown();

  unsigned get_owner_thread_id() const { return _owner_thread_id.load(); }
  long get_nbr_pending() const { return _nbr_pending.read(); }

 protected:
  // False when the loop gives up its owner thread.
  virtual bool do_run() = 0;
  // Ends `do_run`; called on the owner thread while the stop event is handled.
  virtual void do_stop() = 0;
  // Wakes the owner thread because events are pending; called on the
  // posting thread.
  virtual void do_signal() = 0;
  // Refreshes what `get_time` answers; called at the start of each pass.
  virtual void do_update_time() = 0;

  void process_events();

 private:
  friend class Observer;
  friend class Timer;

  struct ObserverEntry {
    Observer* observer;
    int state;
  };
  struct TimerEntry {
    Timer* timer;
    int state;
  };

  // Leaves the list without the detached delegate (the observer is going).
  void forget_observer(Observer& observer);
  void forget_timer(Timer& timer);
  ObserverEntry* find_observer(const Observer* observer, bool live_only);
  TimerEntry* find_timer(const Timer* timer, bool live_only);
  void drop_events();

  std::atomic<unsigned> _owner_thread_id{0};
  std::atomic<bool> _owner_unset{true};
  std::list<ObserverEntry> _observer_list;
  std::list<TimerEntry> _timer_list;
  sys::ThreadSync _stop_sync;
  bool _stop_from_other_thread = false;  // set when a foreign stop was handled
  bool _processing = false;
  conc::AtomicInt<long> _nbr_pending;
  conc::LockFreeQueue<EventSlot> _event_queue;
};

}  // namespace nuv::task
