// A listener of the drawing clock: told when the clock starts (or when it
// joins a running clock) and at every render frame.
#pragma once

namespace nuv::ulix {

class ClockListener {
 public:
  virtual ~ClockListener() = default;
  // The clock's time when it starts, or when the listener joins it running.
  virtual void clock_started(double time) = 0;
  // Once per render frame, with the frame's display time in seconds.
  virtual void tick(double time) = 0;
};

}  // namespace nuv::ulix
