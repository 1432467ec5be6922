// A calendar date and time of day in the proleptic Gregorian calendar, with
// a fixed 24-character text form («Fri Apr 13 09:05:07 2012») and a binary
// form. Months and days of the month count from 0 (January, the 1st); the
// default date is 1 January 2000, midnight. Day numbers count days from
// 1 January of year 0 (negative before it).
//
//   nuv::util::Date date("Thu Feb 29 12:00:00 2012");   // throws when invalid
//   date.add(0, 1, 0, 0, 0, 0.0);                       // 29 March 2012
//   char text[25];
//   date.to_string(text);
#pragma once

namespace nuv::sys {
class UtcTime;
}

namespace nuv::util {

class BinaryStreamInput;
class BinaryStreamOutputBase;

class Date {
 public:
  static constexpr int ERR_PARSE = -3995;

  Date() = default;
  Date(int year, int month, int day, int hour, int minute, double second);
  // The calendar date of the time, in UTC; throws std::runtime_error when the
  // time has none.
  explicit Date(const sys::UtcTime& time);
  // Throws std::runtime_error "nuv::sys::Date::Date(): Invalid string." when
  // the text does not parse.
  explicit Date(const char* text);
  Date(const Date&) = default;
  Date& operator=(const Date&) = default;
  virtual ~Date() = default;

  void set(int year, int month, int day, int hour, int minute, double second);
  int get_year() const { return _year; }
  int get_month() const { return _month; }
  int get_day() const { return _day; }
  int get_hour() const { return _hour; }
  int get_minute() const { return _minute; }
  double get_second() const { return _second; }

  static bool is_leap_year(int year);
  static int get_month_length(int year, int month);
  static int get_day_of_year(int year, int month, int day);
  static long get_day_number(int year, int month, int day);
  static void conv_day_number_to_date(long day_number, int& year, int& month, int& day);

  // The 24-character text form and its terminator (buffer of at least 25).
  void to_string(char* buffer) const;
  // 0, or -3995 (logged) when the text is not a valid date.
  int parse(const char* text);

  // This date minus the other, in seconds.
  double get_diff_in_seconds(const Date& other) const;
  void add(int years, int months, int days, int hours, int minutes, double seconds);

  void write(BinaryStreamOutputBase& stream) const;
  // 0, or the code of the first failing read.
  int read(BinaryStreamInput& stream);

 private:
  int _year = 2000;
  int _month = 0;
  int _day = 0;
  int _hour = 0;
  int _minute = 0;
  double _second = 0.0;
};

}  // namespace nuv::util
