/*
 * The timer holds its loop pointer and links to the clock only through attach and detach; fire
 * runs on the loop's thread and re-arms a periodic timer.
 */
#include "nuv/task/Timer.h"

#include "nuv/task/Clock.h"
#include "nuv/task/RunLoopBase.h"

namespace nuv::task {

Timer::Timer(const char* name) : _name(name) {}

Timer::~Timer() {
  if (RunLoopBase* loop = _run_loop) {
    // The entry is marked first, so a firing still queued finds no live entry and the loop never
    // calls into the freed timer.
    loop->forget_timer(*this);
    detach();
  }
}

void Timer::set_periodic(double seconds) {
  _mode = Mode_PERIODIC;
  _interval = seconds;
}

void Timer::set_one_shot(double seconds) {
  _mode = Mode_ONE_SHOT;
  _interval = seconds;
}

void Timer::attach(RunLoopBase& loop) {
  _run_loop = &loop;
  Clock::use_instance().add(&loop, this, _interval);
}

void Timer::detach() {
  // At exit the clock may be gone; the pointer is cleared anyway, so fire no longer re-arms.
  if (_run_loop && Clock::is_alive()) Clock::use_instance().remove(_run_loop, this);
  _run_loop = nullptr;
}

void Timer::fire() {
  _delegate.call();
  // The delegate may have removed the timer: then it is not armed again.
  if (_mode == Mode_PERIODIC && _run_loop) Clock::use_instance().add(_run_loop, this, _interval);
}

}  // namespace nuv::task
