/*
 * Holds a broken-down date and time and converts it between fields, day numbers, a fixed
 * 24-character text and a 16-byte binary record. get_day_number maps a year, a 0-based month and a
 * 0-based day to days since 1 January of year 0, and conv_day_number_to_date inverts it. add,
 * get_diff_in_seconds and the weekday in to_string all go through these two.
 */
#include "nuv/util/Date.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "nuv/sys/UtcTime.h"
#include "nuv/util/BinaryStreamInput.h"
#include "nuv/util/BinaryStreamOutputBase.h"
#include "nuv/util/log_fmt.h"

namespace nuv::util {
namespace {

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Starts on Monday; to_string indexes it with the day number plus 5, which puts day 0 on a
// Saturday.
const char* const kWeekdayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Division rounded up and down, for either sign of the dividend.
long ceil_div(long a, long b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
// Rounds toward negative infinity, so an hour of -1 gives floor_div(-1, 24) = -1, and add turns it
// into hour 23 of the day before.
long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int digit(const char* text, int offset) { return text[offset] - '0'; }

int two_digits(const char* text, int offset) { return digit(text, offset) * 10 + digit(text, offset + 1); }

void put_digits(char* out, long value, int count) {
  if (value < 0) value = -value;
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

int parse_failure(const char* text) {
  log_fmt(LogMgr::Level_ERROR, NUV_LOG_SRC, __LINE__, "%1%", text);
  return Date::ERR_PARSE;
}

}  // namespace

Date::Date(int year, int month, int day, int hour, int minute, double second)
    : _year(year), _month(month), _day(day), _hour(hour), _minute(minute), _second(second) {}

Date::Date(const sys::UtcTime& time) { time.conv_to_date(*this, true); }

Date::Date(const char* text) {
  if (parse(text) != 0) throw std::runtime_error("nuv::sys::Date::Date(): Invalid string.");
}

void Date::set(int year, int month, int day, int hour, int minute, double second) {
  _year = year;
  _month = month;
  _day = day;
  _hour = hour;
  _minute = minute;
  _second = second;
}

bool Date::is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Date::get_month_length(int year, int month) {
  if (month < 0 || month > 11) return 0;
  return month == 1 && is_leap_year(year) ? 29 : kMonthLengths[month];
}

// Adds the lengths of the months before month to the 0-based day, so 1 March 2012 (month 2, day 0)
// gives 31 + 29 = 60.
int Date::get_day_of_year(int year, int month, int day) {
  for (int m = 0; m < month && m < 12; ++m) day += get_month_length(year, m);
  return day;
}

// The ceil_div terms count the leap years from year 0 up to, but not including, year, so 1 January
// 2000 is 730000 + 500 - 20 + 5 = 730485.
long Date::get_day_number(int year, int month, int day) {
  long y = year;
  return 365 * y + ceil_div(y, 4) - ceil_div(y, 100) + ceil_div(y, 400) + get_day_of_year(year, month, day);
}

void Date::conv_day_number_to_date(long day_number, int& year, int& month, int& day) {
  // 400-year cycles of 146,097 days, then the year within the cycle from an
  // estimate corrected against the exact day numbers of year starts.
  long cycles = floor_div(day_number, 146097);
  long rest = day_number - cycles * 146097;
  // rest / 366 never overestimates the year within the cycle, and the two loops then move y until
  // its first day is at or before day_number and the next year's first day is after it; day 730485
  // gives 5 cycles, rest 0 and year 2000 at once.
  long y = cycles * 400 + rest / 366;
  while (get_day_number(static_cast<int>(y + 1), 0, 0) <= day_number) ++y;
  while (get_day_number(static_cast<int>(y), 0, 0) > day_number) --y;
  year = static_cast<int>(y);
  int left = static_cast<int>(day_number - get_day_number(year, 0, 0));
  month = 0;
  while (month < 11 && left >= get_month_length(year, month)) left -= get_month_length(year, month++);
  day = left;
}

void Date::to_string(char* buffer) const {
  // 1 January 2000 is day 730485, and (730485 + 5) % 7 = 5 selects Sat; the second step keeps the
  // index in range for negative day numbers.
  long weekday = get_day_number(_year, _month, _day) + 5;
  weekday = ((weekday % 7) + 7) % 7;
  const char* month_name = _month >= 0 && _month < 12 ? kMonthNames[_month] : "???";
  std::memcpy(buffer, kWeekdayNames[weekday], 3);
  buffer[3] = ' ';
  std::memcpy(buffer + 4, month_name, 3);
  buffer[7] = ' ';
  // The stored day is 0-based, but the text shows it counting from 1.
  put_digits(buffer + 8, _day + 1, 2);
  buffer[10] = ' ';
  put_digits(buffer + 11, _hour, 2);
  buffer[13] = ':';
  put_digits(buffer + 14, _minute, 2);
  buffer[16] = ':';
  put_digits(buffer + 17, static_cast<long>(std::floor(_second)), 2);
  buffer[19] = ' ';
  put_digits(buffer + 20, _year, 4);
  buffer[24] = '\0';
}

int Date::parse(const char* text) {
  // Every field is read at a fixed offset; the weekday name at offsets 0 to 2 is neither read nor
  // checked.
  if (!text || std::strlen(text) < 24) return parse_failure("ctor(): Invalid string");
  int year = digit(text, 20) * 1000 + digit(text, 21) * 100 + digit(text, 22) * 10 + digit(text, 23);
  if (year < -10000 || year > 10000) return parse_failure("Invalid year");
  _year = year;
  int month = 0;
  while (month < 12 && std::strncmp(text + 4, kMonthNames[month], 3) != 0) ++month;
  if (month == 12) return parse_failure("ctor(): Invalid month");
  _month = month;
  int day = two_digits(text, 8);
  // The day is checked against the year just parsed, so 29 Feb passes only in a leap year.
  if (day < 1 || day > get_month_length(_year, _month)) return parse_failure("ctor(): Invalid day");
  _day = day - 1;
  int hour = two_digits(text, 11);
  if (hour < 0 || hour > 23) return parse_failure("ctor(): Invalid hour");
  _hour = hour;
  int minute = two_digits(text, 14);
  if (minute < 0 || minute > 59) return parse_failure("ctor(): Invalid minute");
  _minute = minute;
  int second = two_digits(text, 17);
  if (second < 0 || second > 59) return parse_failure("ctor(): Invalid second");
  _second = second;
  return 0;
}

double Date::get_diff_in_seconds(const Date& other) const {
  double days = static_cast<double>(get_day_number(_year, _month, _day) -
                                    get_day_number(other._year, other._month, other._day));
  return days * 86400.0 + (_hour - other._hour) * 3600.0 + (_minute - other._minute) * 60.0 +
         (_second - other._second);
}

// Normalizes seconds, minutes, hours and months in that order, carrying each overflow upward. It
// then applies the days through day numbers, so they roll into months and years; 31 January 2012
// plus one month becomes 2 March 2012.
void Date::add(int years, int months, int days, int hours, int minutes, double seconds) {
  _second += seconds;
  if (_second < 0.0 || _second >= 60.0) {
    // 59.5 + 1.0 seconds gives 60.5, a carry of 1, leaving the minute one higher and 0.5 seconds.
    double carry = std::floor(_second / 60.0);
    _minute += static_cast<int>(carry);
    _second -= carry * 60.0;
    if (_second >= 60.0) {  // rounding of a tiny negative remainder
      _second -= 60.0;
      ++_minute;
    }
  }
  _minute += minutes;
  if (_minute < 0 || _minute > 59) {
    long carry = floor_div(_minute, 60);
    _hour += static_cast<int>(carry);
    _minute -= static_cast<int>(carry * 60);
  }
  _hour += hours;
  long extra_days = days;
  if (_hour < 0 || _hour > 23) {
    long carry = floor_div(_hour, 24);
    extra_days += carry;
    _hour -= static_cast<int>(carry * 24);
  }
  _year += years;
  _month += months;
  if (_month < 0 || _month > 11) {
    long carry = floor_div(_month, 12);
    _year += static_cast<int>(carry);
    _month -= static_cast<int>(carry * 12);
  }
  // Takes the day number of the first of the normalized month, adds the 0-based day and the extra
  // days, and converts the sum back into all three fields.
  conv_day_number_to_date(get_day_number(_year, _month, 0) + _day + extra_days, _year, _month, _day);
}

// The layout is an int32 year, one byte each for month, day, hour and minute, then a float64
// second: 16 bytes in the order read expects.
void Date::write(BinaryStreamOutputBase& stream) const {
  stream.write_int32(_year);
  stream.write_uint8(static_cast<uint8_t>(_month));
  stream.write_uint8(static_cast<uint8_t>(_day));
  stream.write_uint8(static_cast<uint8_t>(_hour));
  stream.write_uint8(static_cast<uint8_t>(_minute));
  stream.write_float64(_second);
}

// Reads the fields in write's order and returns the first nonzero code; fields read before the
// failure keep their new values.
int Date::read(BinaryStreamInput& stream) {
  int32_t year;
  int result = stream.read_int32(year, "Date: Error while reading _year");
  if (result != 0) return result;
  _year = year;
  if ((result = stream.read_uint8(_month, "Date: Error while reading _month")) != 0) return result;
  if ((result = stream.read_uint8(_day, "Date: Error while reading _day")) != 0) return result;
  if ((result = stream.read_uint8(_hour, "Date: Error while reading _hour")) != 0) return result;
  if ((result = stream.read_uint8(_minute, "Date: Error while reading _minute")) != 0) return result;
  return stream.read_float64(_second, "Date: Error while reading _second");
}

}  // namespace nuv::util
