// Time-outs of the base library are double seconds; a negative one waits
// without limit. Windows waits take whole milliseconds, rounded to nearest.
#pragma once

#include <windows.h>

#include <cmath>

namespace nuv::sys::win32 {

inline DWORD timeout_ms(double seconds) {
  if (seconds < 0) return INFINITE;
  double ms = std::floor(seconds * 1000.0 + 0.5);
  // Longer than a Windows wait can express (about 49.7 days): the longest
  // finite wait, never INFINITE by accident.
  if (!(ms < double(INFINITE))) return INFINITE - 1;
  return static_cast<DWORD>(ms);
}

}  // namespace nuv::sys::win32
