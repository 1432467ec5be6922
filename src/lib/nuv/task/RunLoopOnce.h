// A run loop for a thread that drives it itself: each `run` performs one
// processing pass of the events pending at that moment and answers true, or
// answers false (without processing) once a stop has been handled, after
// which the next `run` starts afresh. The render thread runs one per frame,
// with its time frozen and set from outside each frame. It needs no wake-up:
// its owner polls it.
//
//   nuv::task::RunLoopOnce loop(true);
//   while (loop.run()) { loop.set_time(frame_time); ... }
#pragma once

#include "nuv/task/RunLoopBase.h"

namespace nuv::task {

class RunLoopOnce : public RunLoopBase {
 public:
  explicit RunLoopOnce(bool frozen_time);
  ~RunLoopOnce() override = default;

  double get_time() const override { return _time; }
  void set_time(double time) { _time = time; }

 protected:
  bool do_run() override;
  void do_stop() override { _run_flag = false; }
  void do_signal() override {}
  void do_update_time() override;

 private:
  bool _frozen_time;
  bool _run_flag = true;
  double _time = 0.0;
};

}  // namespace nuv::task
