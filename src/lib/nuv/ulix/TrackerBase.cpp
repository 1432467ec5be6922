/*
 * Drives a drag from idle through armed and tracking and back, calling the subclass hooks at each
 * step. The frame holds the mouse capture from start until stop or release_and_cancel.
 */
#include "nuv/ulix/TrackerBase.h"

#include <cmath>

#include "nuv/ulix/Event.h"
#include "nuv/ulix/Frame.h"

namespace nuv::ulix {

void TrackerBase::start(Event& event) {
  if (!do_start(event)) return;
  _state = State_ARMED;
  _start_time = event.use_timer().get_now();
  _frame.capture_mouse();
  event.catch_event();
}

void TrackerBase::track(Event& event) {
  if (_state == State_ARMED) {
    if (_use_threshold) {
      Mouse& mouse = event.use_mouse();
      const wexa::Size d = mouse.use_location().get_raw() - mouse.use_press_location().get_raw();
      // Tracking begins when the summed horizontal and vertical travel exceeds 3 (2 right and 2
      // down gives 4), or once 1.0 has passed since start. Until then events are left uncaught.
      if (std::fabs(d.w) + std::fabs(d.h) > 3 || event.use_timer().get_now() - _start_time >= 1.0)
        _state = State_TRACKING;
    } else {
      _state = State_TRACKING;
    }
  }
  if (_state == State_TRACKING) {
    do_track(event);
    event.catch_event();
  }
}

void TrackerBase::track_forced(Event& event) {
  if (_state == State_ARMED) _state = State_TRACKING;
  if (_state == State_TRACKING) {
    do_track_forced(event);
    do_track(event);
  }
}

void TrackerBase::stop(Event& event) {
  if (!is_tracking()) return;
  // While the hooks run, the state is neither armed nor tracking, so a nested stop or cancel
  // returns at once.
  _state = State_STOPPING;
  _frame.release_mouse();
  if (event.get_type() == Event::Type_USER_INPUT_LOST) {
    do_cancel();
  } else {
    do_stop(event);
    event.catch_event();
  }
  _state = State_IDLE;
}

void TrackerBase::release_and_cancel() {
  if (!is_tracking()) return;
  _state = State_CANCELLING;
  _frame.release_mouse();
  do_cancel();
  _state = State_IDLE;
}

void TrackerBase::cancel() {
  if (!is_tracking()) return;
  // Leaves the mouse capture in place, and keeps the state during do_cancel.
  do_cancel();
  _state = State_IDLE;
}

}  // namespace nuv::ulix
