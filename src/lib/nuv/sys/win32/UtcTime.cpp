/*
 * Converts between UtcTime's tick count, held in FILETIME units of 100 ns, and a util::Date by way
 * of SYSTEMTIME, converting between local time and UTC when asked. Date months and days count from
 * zero while SYSTEMTIME's start at 1, hence the +1 and -1 steps. Failures into ticks return an
 * error code and leave the ticks unchanged; failures out of ticks throw.
 */
#include "nuv/sys/UtcTime.h"

#include <windows.h>

#include <stdexcept>

#include "nuv/util/Date.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

namespace {

// Joins the two 32-bit halves into one 64-bit count; filetime_of splits it back, so any value
// round-trips.
int64_t ticks_of(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME filetime_of(int64_t ticks) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return time;
}

bool fits_word(int value) { return value >= 0 && value <= 0xFFFF; }

}  // namespace

int UtcTime::conv_from_date(const util::Date& date, bool is_utc) {
  // Adding 50 ns stops floating error from dropping a millisecond: 12.345 held as 12.3449999...
  // becomes 12.34500004..., which gives 12 whole seconds and 345 ms rather than 344.
  const double seconds = date.get_second() + 0.00000005;  // half a tick
  const int whole = floor_to_int(seconds);
  const int milliseconds = floor_to_int((seconds - whole) * 1000);
  SYSTEMTIME system{};
  FILETIME file{};
  // A field that a SYSTEMTIME cannot hold is no date: it must not wrap into
  // another one.
  const bool fits = fits_word(date.get_year()) && fits_word(date.get_month() + 1) && fits_word(date.get_day() + 1) &&
                    fits_word(date.get_hour()) && fits_word(date.get_minute()) && fits_word(whole) &&
                    fits_word(milliseconds);
  if (fits) {
    system.wYear = static_cast<WORD>(date.get_year());
    system.wMonth = static_cast<WORD>(date.get_month() + 1);
    system.wDay = static_cast<WORD>(date.get_day() + 1);
    system.wHour = static_cast<WORD>(date.get_hour());
    system.wMinute = static_cast<WORD>(date.get_minute());
    system.wSecond = static_cast<WORD>(whole);
    system.wMilliseconds = static_cast<WORD>(milliseconds);
    // SYSTEMTIME's day of week is ignored when converting to a FILETIME, so zero is enough.
    system.wDayOfWeek = 0;
  }
  // A field that fits in a word but is out of range, such as month index 12 (wMonth 13), is
  // rejected here by the system call.
  if (!fits || !SystemTimeToFileTime(&system, &file)) {
    const DWORD error = fits ? GetLastError() : static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "conv_from_date(): Cannot convert human-readable date to ticks, Windows error code 0x%1rm8w0X%.",
                  static_cast<unsigned>(error));
    return ERR_DATE_TO_TICKS;
  }
  // Local input goes through the system's local-to-UTC conversion, which applies the current
  // time-zone bias.
  if (!is_utc) {
    FILETIME utc;
    if (!LocalFileTimeToFileTime(&file, &utc)) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "conv_to_date(): Cannot convert local ticks to UTC, Windows error 0x%1rm8w0X%.",
                    static_cast<unsigned>(GetLastError()));
      return ERR_LOCAL_TO_UTC;
    }
    file = utc;
  }
  _ticks = ticks_of(file);
  return 0;
}

void UtcTime::conv_to_date(util::Date& date, bool is_utc) const {
  FILETIME file = filetime_of(_ticks);
  if (!is_utc) {
    FILETIME local;
    if (!FileTimeToLocalFileTime(&file, &local)) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "conv_to_date(): Cannot convert UTC ticks to local, Windows error 0x%1rm8w0X%.",
                    static_cast<unsigned>(GetLastError()));
      throw std::runtime_error("nuv::sys::UtcTime::conv_to_date(): Cannot convert UTC ticks to local.");
    }
    file = local;
  }
  SYSTEMTIME system;
  if (!FileTimeToSystemTime(&file, &system)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "conv_to_date(): Cannot convert ticks to human-readable date, Windows error 0x%1rm8w0X%.",
                  static_cast<unsigned>(GetLastError()));
    throw std::runtime_error("nuv::sys::UtcTime::conv_to_date(): Cannot convert ticks to human-readable date.");
  }
  // Milliseconds become the fractional second: 7 s and 250 ms give 7.25.
  date.set(system.wYear, system.wMonth - 1, system.wDay - 1, system.wHour, system.wMinute,
           system.wSecond + system.wMilliseconds / 1000.0);
}

UtcTime UtcTime::get_current_time() {
  SYSTEMTIME system;
  // GetSystemTime already reports UTC, so no local conversion follows.
  GetSystemTime(&system);
  FILETIME file;
  if (!SystemTimeToFileTime(&system, &file)) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "get_current_time(): Cannot convert human-readable date to ticks, Windows error code 0x%1rm8w0X%.",
                  static_cast<unsigned>(GetLastError()));
    throw std::runtime_error("nuv::sys::UtcTime::get_current_time(): Cannot convert human-readable date to ticks.");
  }
  UtcTime now;
  now._ticks = ticks_of(file);
  return now;
}

// The FILETIME is taken as UTC ticks, with no check or conversion.
void UtcTime::set_from_filetime(const _FILETIME& time) { _ticks = ticks_of(time); }

void UtcTime::to_filetime(_FILETIME& time) const { time = filetime_of(_ticks); }

}  // namespace nuv::sys
