/*
 * Measures seconds from the multimedia timer's millisecond count taken at construction.
 */
#include "nuv/sys/TimerReliable.h"

#include <windows.h>
#include <mmsystem.h>

namespace nuv::sys {

TimerReliable::TimerReliable() : _start_aptr(new uint32_t(timeGetTime())) {}

TimerReliable::~TimerReliable() = default;

double TimerReliable::get() const {
  // Unsigned subtraction stays right across one wrap: start 0xFFFFFF00, now 0x100 gives 512 ms.
  uint32_t elapsed = static_cast<uint32_t>(timeGetTime()) - *_start_aptr;
  return static_cast<double>(elapsed) / 1000.0;
}

}  // namespace nuv::sys
