// The process clock: seconds since its creation, with millisecond
// resolution, read by every time-stamp of the system (log lines, run-loop
// times, timer due times). Wraps after 2^32 ms (about 49.7 days).
//
//   double now = nuv::sys::TimerReliable::use_instance().get();
#pragma once

#include <cstdint>
#include <memory>

#include "nuv/util/SingletonBase.h"

namespace nuv::sys {

class TimerReliable : public util::SingletonBase<TimerReliable> {
 public:
  ~TimerReliable() override;

  double get() const;

 private:
  friend class util::SingletonBase<TimerReliable>;
  TimerReliable();

  std::unique_ptr<uint32_t> _start_aptr;  // the millisecond count at creation
};

}  // namespace nuv::sys
