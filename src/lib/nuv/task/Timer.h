// A named, periodic or one-shot timer of a run loop: its delegate is called
// on the loop's thread when it fires. The timer thread (Clock) keeps it in
// due order and posts a timer event to its loop; a periodic timer is armed
// again after its delegate has run, so firings are at least one interval
// apart and missed periods are not caught up. A removed timer never fires.
//
//   nuv::task::Timer timer("nuv.ulix.View.gui_timer");
//   timer.set_periodic(1.0 / 15.0);
//   timer.set_delegate(nuv::util::Delegate::bind<&View::on_timer>(this));
//   loop.add_timer(timer);      // on the loop's thread
//   ...
//   loop.remove_timer(timer);
#pragma once

#include "nuv/util/Delegate.h"

namespace nuv::task {

class RunLoopBase;

class Timer {
 public:
  enum Mode { Mode_IDLE = 0, Mode_PERIODIC = 1, Mode_ONE_SHOT = 2 };

  explicit Timer(const char* name);
  // A timer still attached leaves its loop (on the loop's thread).
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const char* get_name() const { return _name; }
  RunLoopBase* get_run_loop() const { return _run_loop; }

  // The mode and interval are set before the timer is added to a loop.
  void set_periodic(double seconds);
  bool is_periodic() const { return _mode == Mode_PERIODIC; }
  double get_period() const { return _interval; }
  void set_one_shot(double seconds);
  bool is_one_shot() const { return _mode == Mode_ONE_SHOT; }
  double get_delay() const { return _interval; }

  void set_delegate(const util::Delegate& delegate) { _delegate = delegate; }

 private:
  friend class RunLoopBase;

  void attach(RunLoopBase& loop);
  void detach();
  void fire();

  const char* _name;
  RunLoopBase* _run_loop = nullptr;
  int _mode = Mode_IDLE;
  double _interval = 0.0;
  util::Delegate _delegate;
};

}  // namespace nuv::task
