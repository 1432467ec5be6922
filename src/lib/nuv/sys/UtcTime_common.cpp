/*
 * Conversions between ticks and Unix seconds, and a date constructor that throws where
 * conv_from_date reports failure.
 */
#include "nuv/sys/UtcTime.h"

#include <cmath>
#include <stdexcept>

#include "nuv/util/log_fmt.h"

namespace nuv::sys {

UtcTime::UtcTime(const util::Date& date, bool is_utc) {
  if (conv_from_date(date, is_utc) != 0) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "ctor(): Cannot construct from date.");
    throw std::runtime_error("nuv::sys::UtcTime::UtcTime(): Cannot construct from date.");
  }
}

UtcTime::UtcTime(int64_t unix_seconds) { from_time_t(unix_seconds); }

int UtcTime::to_time_t(int64_t& seconds) const {
  if (_ticks < TICKS_AT_1970) return ERR_TIME_T_RANGE;
  // Times before 1970 are refused above, so the division truncates to the earlier second: 1.9 s
  // after 1970 gives 1.
  const int64_t value = (_ticks - TICKS_AT_1970) / TICKS_PER_SECOND;
  if (value >= (int64_t(1) << 32)) return ERR_TIME_T_RANGE;
  seconds = value;
  return 0;
}

// 11644473600 is TICKS_AT_1970 in seconds; no range is checked, and negative seconds give times
// before 1970.
void UtcTime::from_time_t(int64_t seconds) { _ticks = (seconds + 11644473600LL) * TICKS_PER_SECOND; }

int floor_to_int(double value) { return static_cast<int>(std::floor(value)); }

}  // namespace nuv::sys
