/*
 * Each run performs one pass; the first run after a stop answers false and re-arms the flag. A
 * frozen loop keeps the time set from outside.
 */
#include "nuv/task/RunLoopOnce.h"

#include "nuv/sys/TimerReliable.h"

namespace nuv::task {

RunLoopOnce::RunLoopOnce(bool frozen_time) : _frozen_time(frozen_time) {}

bool RunLoopOnce::do_run() {
  const bool was_running = _run_flag;
  _run_flag = true;
  if (!was_running) return false;
  process();
  return true;
}

void RunLoopOnce::do_update_time() {
  if (!_frozen_time) _time = sys::TimerReliable::use_instance().get();
}

}  // namespace nuv::task
