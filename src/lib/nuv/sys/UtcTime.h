// A point in time as a count of 100-nanosecond ticks since 1 January 1601
// UTC, the Windows file-time count; -1 (the default) means that no time is
// set, and a time is valid when its count is not negative. Calendar dates
// (nuv::util::Date) convert both ways, in UTC or in local time; Unix
// seconds and FILETIME values convert without loss.
//
//   nuv::sys::UtcTime now = nuv::sys::UtcTime::get_current_time();
//   nuv::util::Date date;
//   now.conv_to_date(date, false);            // local time
//   int64_t seconds;
//   if (now.to_time_t(seconds) == 0) { ... }
#pragma once

#include <cstdint>

struct _FILETIME;

namespace nuv::util {
class Date;
}

namespace nuv::sys {

class UtcTime {
 public:
  static constexpr int ERR_TIME_T_RANGE = -2981;
  static constexpr int ERR_DATE_TO_TICKS = -2982;
  static constexpr int ERR_LOCAL_TO_UTC = -2983;
  // 1 January 1970 in ticks.
  static constexpr int64_t TICKS_AT_1970 = 116444736000000000LL;
  static constexpr int64_t TICKS_PER_SECOND = 10000000LL;

  UtcTime() = default;
  UtcTime(const UtcTime&) = default;
  UtcTime& operator=(const UtcTime&) = default;
  // Throws std::runtime_error when the date cannot be converted.
  UtcTime(const util::Date& date, bool is_utc);
  // From Unix seconds (see from_time_t).
  explicit UtcTime(int64_t unix_seconds);

  bool is_valid() const { return _ticks >= 0; }
  int64_t get_ticks() const { return _ticks; }
  void set_ticks(int64_t ticks) { _ticks = ticks; }

  // 0, -2982 or -2983; precision below a millisecond is lost. The time is
  // unchanged on failure.
  int conv_from_date(const util::Date& date, bool is_utc);
  // Throws std::runtime_error when the time has no calendar date.
  void conv_to_date(util::Date& date, bool is_utc) const;

  // Throws std::runtime_error when the clock cannot be read.
  static UtcTime get_current_time();

  // 0, or -2981 when the time is before 1970 or 2^32 seconds or more after.
  int to_time_t(int64_t& seconds) const;
  void from_time_t(int64_t seconds);

  void set_from_filetime(const _FILETIME& time);
  void to_filetime(_FILETIME& time) const;

  // This time minus the other.
  int64_t diff_ticks(const UtcTime& other) const { return _ticks - other._ticks; }
  long double diff_seconds(const UtcTime& other) const {
    return static_cast<long double>(_ticks - other._ticks) / TICKS_PER_SECOND;
  }

  bool operator<(const UtcTime& other) const { return _ticks < other._ticks; }
  bool operator==(const UtcTime& other) const { return _ticks == other._ticks; }
  bool operator!=(const UtcTime& other) const { return _ticks != other._ticks; }

 private:
  int64_t _ticks = -1;
};

// The floor of a double as an int.
int floor_to_int(double value);

}  // namespace nuv::sys
