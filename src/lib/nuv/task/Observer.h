// A named receiver of task events on one run loop. Other threads post events
// to it (`post`); the loop's thread hands each one to the process delegate in
// its next processing pass, between the begin and end delegates of all its
// observers, which it calls in ascending order of priority. The process
// delegate receives the event positioned at the arguments the poster pushed.
//
//   nuv::task::Observer observer("nuv.pinst.Engine");
//   observer.set_process_delegate(nuv::util::Delegate::bind<&Engine::process_event>(this));
//   gui_loop.add_observer(observer);        // on the loop's thread
//   observer.post(nuv::task::take_event("Engine::show"));   // from any thread
#pragma once

#include <atomic>

#include "nuv/util/Delegate.h"

namespace nuv::task {

class Event;
class RunLoopBase;

class Observer {
 public:
  explicit Observer(const char* name);
  // An observer still attached leaves its loop quietly (on the loop's thread).
  virtual ~Observer();
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;

  const char* get_name() const { return _name; }
  RunLoopBase* get_run_loop() const { return _run_loop.load(); }

  // Takes effect at the next pass that activates a new observer.
  void set_priority(float priority) { _priority = priority; }
  float get_priority() const { return _priority; }

  void set_attached_delegate(const util::Delegate& d) { _attached_delegate = d; }
  void set_detached_delegate(const util::Delegate& d) { _detached_delegate = d; }
  void set_begin_delegate(const util::Delegate& d) { _begin_delegate = d; }
  void set_end_delegate(const util::Delegate& d) { _end_delegate = d; }
  void set_process_delegate(const util::Delegate& d) { _process_delegate = d; }

  // Puts this observer in front of the event's arguments and posts it to the
  // loop it is attached to; an event for no loop, or a loop that has gone,
  // is dropped and its cell returns to the pool.
  void post(Event& event);

 private:
  friend class RunLoopBase;

  const char* _name;
  std::atomic<RunLoopBase*> _run_loop{nullptr};
  float _priority = 0.0f;
  util::Delegate _attached_delegate;
  util::Delegate _detached_delegate;
  util::Delegate _begin_delegate;
  util::Delegate _end_delegate;
  util::Delegate _process_delegate;
};

}  // namespace nuv::task
