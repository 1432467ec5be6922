// Binary streams and dates: byte images, bounds, text forms and arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/UtcTime.h"
#include "nuv/util/BinaryStreamInput.h"
#include "nuv/util/BinaryStreamOutputBase.h"
#include "nuv/util/Date.h"

namespace {

using messaging_test::LogCapture;
using nuv::util::BinaryStreamInput;
using nuv::util::Date;
using Bytes = std::vector<uint8_t>;

// Collects everything the output base writes into one growable vector so a test can compare the
// exact byte image; any pointer handed back from here stays valid only until the vector next
// grows.
class VectorSink : public nuv::util::BinaryStreamOutputBase {
 public:
  // The image in write order; byte 0 is the first byte written.
  Bytes bytes;

 protected:
  // Grows by count zero-filled bytes and returns the start of that new tail: with 4 bytes held and
  // count 2, the size becomes 6 and the pointer is at index 4.
  uint8_t* append_space(int count) override {
    bytes.resize(bytes.size() + static_cast<size_t>(count));
    return bytes.data() + bytes.size() - static_cast<size_t>(count);
  }
  // A write inside the current size overwrites in place; one reaching past the end grows the
  // vector first, and any gap it jumps over reads as zero.
  uint8_t* access_space(int position, int count) override {
    if (bytes.size() < static_cast<size_t>(position + count)) bytes.resize(static_cast<size_t>(position + count));
    return bytes.data() + position;
  }
  // Copies count raw bytes onto the end, with no length prefix.
  void append_data(const void* data, int count) override {
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
  }
};

// Runs one writing lambda against a fresh sink, so each case starts from an empty image.
template <class Write>
Bytes image(Write write) {
  VectorSink sink;
  write(sink);
  return sink.bytes;
}

TEST(BinaryStream, ByteImagesAreBigEndian) {
  using S = VectorSink;
  struct Case {
    const char* what;
    Bytes bytes;
    Bytes expected;
  };
  // Multi-byte values go most significant byte first, negatives in two's complement (int16 -2 is
  // FF FE) and floats as their IEEE 754 bits (1.0f is 3F 80 00 00); a string is a 4-byte count
  // followed by its bytes with no terminator, so the empty string is just the zero count.
  const Case cases[] = {
      {"uint8", image([](S& s) { s.write_uint8(0xAB); }), {0xAB}},
      {"int8", image([](S& s) { s.write_int8(-2); }), {0xFE}},
      {"uint16", image([](S& s) { s.write_uint16(0x1234); }), {0x12, 0x34}},
      {"int16", image([](S& s) { s.write_int16(-2); }), {0xFF, 0xFE}},
      {"uint32", image([](S& s) { s.write_uint32(0x01020304); }), {1, 2, 3, 4}},
      {"int32", image([](S& s) { s.write_int32(-1); }), {0xFF, 0xFF, 0xFF, 0xFF}},
      {"int64", image([](S& s) { s.write_int64(0x0102030405060708); }), {1, 2, 3, 4, 5, 6, 7, 8}},
      {"uint64", image([](S& s) { s.write_uint64(0xFFULL << 56); }), {0xFF, 0, 0, 0, 0, 0, 0, 0}},
      {"float32", image([](S& s) { s.write_float32(1.0f); }), {0x3F, 0x80, 0, 0}},
      {"float64", image([](S& s) { s.write_float64(1.0); }), {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"bool", image([](S& s) { s.write_bool(true), s.write_bool(false); }), {1, 0}},
      {"string", image([](S& s) { s.write_string("abc"); }), {0, 0, 0, 3, 0x61, 0x62, 0x63}},
      {"empty string", image([](S& s) { s.write_string(""); }), {0, 0, 0, 0}},
      {"at offsets", image([](S& s) {
         // Trace: four zero bytes; 0xBEEF overwrites bytes 1 and 2; "z" puts the count 0,0,0,1 at
         // bytes 4 to 7 and 'z' at byte 8, growing the image to 9; the last write then overwrites
         // byte 0 with 7.
         s.write_uint32(0);
         s.write_uint16_at(0xBEEF, 1);
         s.write_string_at("z", 4);
         s.write_data_at("\x07", 1, 0);
       }),
       {7, 0xBE, 0xEF, 0, 0, 0, 0, 1, 'z'}},
  };
  // The name streamed after the check tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(BinaryStream, ReadsBackWhatWasWritten) {
  // The reads below must follow this write order exactly, as the image carries no field tags.
  Bytes bytes = image([](VectorSink& s) {
    s.write_uint8(200);
    s.write_int8(-100);
    s.write_bool(true);
    s.write_uint16(65000);
    s.write_int16(-30000);
    s.write_uint32(4000000000u);
    s.write_int32(-2000000000);
    s.write_uint64(0xFEDCBA9876543210ULL);
    s.write_int64(-5);
    s.write_float64(-0.1);
    s.write_string("Velbrin");
    s.write_uint8(9);
    s.write_uint32(77);
  });
  BinaryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint8_t u8 = 0;
  int8_t i8 = 0;
  bool b = false;
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  uint64_t u64 = 0;
  int64_t i64 = 0;
  double d = 0;
  std::string text;
  int as_int = 0;
  unsigned long as_ulong = 0;
  // Each read answers 0 on success; the last argument names the field for the log on failure, and
  // nullptr logs nothing, as the next test shows.
  EXPECT_EQ(in.read_uint8(u8, nullptr), 0);
  EXPECT_EQ(in.read_int8(i8, nullptr), 0);
  EXPECT_EQ(in.read_bool(b, nullptr), 0);
  EXPECT_EQ(in.read_uint16(u16, nullptr), 0);
  EXPECT_EQ(in.read_int16(i16, nullptr), 0);
  EXPECT_EQ(in.read_uint32(u32, nullptr), 0);
  EXPECT_EQ(in.read_int32(i32, nullptr), 0);
  EXPECT_EQ(in.read_uint64(u64, nullptr), 0);
  EXPECT_EQ(in.read_int64(i64, nullptr), 0);
  EXPECT_EQ(in.read_float64(d, nullptr), 0);
  EXPECT_EQ(in.read_string(text, nullptr), 0);
  // These overloads fill wider destinations, an int and an unsigned long, from a 1-byte and a
  // 4-byte field.
  EXPECT_EQ(in.read_uint8(as_int, nullptr), 0);
  EXPECT_EQ(in.read_uint32(as_ulong, nullptr), 0);
  // Ending exactly at the end shows each read took as many bytes as its write put out:
  // 1+1+1+2+2+4+4+8+8+8+(4+7)+1+4 = 55.
  EXPECT_TRUE(in.is_at_end());
  EXPECT_EQ(u8, 200);
  EXPECT_EQ(i8, -100);
  EXPECT_TRUE(b);
  EXPECT_EQ(u16, 65000);
  EXPECT_EQ(i16, -30000);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(i32, -2000000000);
  EXPECT_EQ(u64, 0xFEDCBA9876543210ULL);
  EXPECT_EQ(i64, -5);
  // Exact equality holds because the double's 8 bytes come back bit for bit.
  EXPECT_EQ(d, -0.1);
  EXPECT_EQ(text, "Velbrin");
  EXPECT_EQ(as_int, 9);
  EXPECT_EQ(as_ulong, 77u);
}

TEST(BinaryStream, FailedReadsAndMovesKeepTheStreamSound) {
  LogCapture log;
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  // Seven bytes, so positions run from 0 to 7, where 7 is the end.
  BinaryStreamInput in(bytes, sizeof bytes);
  uint32_t u32 = 0;
  uint16_t u16 = 0xFFFF;

  EXPECT_EQ(in.skip(4, nullptr), 0);
  // A read short of bytes consumes nothing: the position stays 4, the destination keeps its value
  // and the named field is logged.
  EXPECT_EQ(in.read_uint32(u32, "field u32"), -3994);  // three bytes left
  EXPECT_EQ(in.get_pos(), 4u);
  EXPECT_EQ(in.seek(0, nullptr), 0);
  EXPECT_EQ(in.read_uint16(u16, nullptr), 0);
  EXPECT_EQ(u16, 0x1234);  // whatever the destination held before
  // From position 3 exactly four bytes remain, 78 9A BC DE.
  EXPECT_EQ(in.seek(3, nullptr), 0);
  EXPECT_EQ(in.read_uint32(u32, nullptr), 0);  // four bytes left: reaches the end
  EXPECT_TRUE(in.is_at_end());
  EXPECT_EQ(u32, 0x789ABCDEu);

  // A 64-bit read failing in its second half leaves the position after the first.
  uint64_t u64 = 0;
  in.seek(0, nullptr);
  EXPECT_EQ(in.read_uint64(u64, nullptr), -3994);
  EXPECT_EQ(in.get_pos(), 4u);

  // Each move starts where the last one left the stream; pos is the expected position after it.
  struct Move {
    const char* what;
    int result;
    uint32_t pos;
  };
  auto check = [&](const Move& m, int result) {
    EXPECT_EQ(result, m.result) << m.what;
    EXPECT_EQ(in.get_pos(), m.pos) << m.what;
  };
  check({"seek to the end", 0, 7}, in.seek(7, nullptr));
  // In each failed move here the position is clamped, not left as it was: forward to the end (seek
  // 8 and skip 100 give 7), backward to 0 (seek_from_end 9, skip -2 from 1 and skip INT64_MIN from
  // 7), and each still answers -3994.
  check({"seek past the end", -3994, 7}, in.seek(8, nullptr));
  check({"from end 2", 0, 5}, in.seek_from_end(2, nullptr));
  check({"from end too far", -3994, 0}, in.seek_from_end(9, nullptr));
  check({"skip forward", 0, 6}, in.skip(6, nullptr));
  check({"skip 0", 0, 6}, in.skip(0, nullptr));
  check({"skip back", 0, 1}, in.skip(-5, nullptr));
  check({"skip back too far", -3994, 0}, in.skip(-2, nullptr));
  check({"skip forward too far", -3994, 7}, in.skip(100, nullptr));
  check({"skip the most negative", -3994, 0}, in.skip(INT64_MIN, nullptr));

  // Starts non-null so the test can see that a failed read_data sets it to nullptr.
  const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
  in.seek(5, nullptr);
  EXPECT_EQ(in.read_data(data, 3, nullptr), -3994);
  EXPECT_EQ(data, nullptr);
  // A successful read_data returns a pointer into the caller's bytes at the current position,
  // bytes + 5, so that buffer must outlive its use.
  EXPECT_EQ(in.read_data(data, 2, nullptr), 0);
  EXPECT_EQ(data, bytes + 5);

  // Only the read named "field u32" logged; every other failure here passed nullptr and stayed
  // silent.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"field u32"}));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, 2);

  // A copy starts again at position 0, by construction and by assignment.
  BinaryStreamInput copy(in);
  EXPECT_EQ(copy.get_pos(), 0u);
  // A default-constructed stream has no bytes, so it is at its end with nothing left.
  BinaryStreamInput assigned;
  EXPECT_TRUE(assigned.is_at_end());
  EXPECT_EQ(assigned.get_remaining(), 0u);
  // Assignment takes the buffer and length of in, which sits at 7, yet starts at 0 again with all
  // 7 bytes left.
  assigned = in;
  EXPECT_EQ(assigned.get_pos(), 0u);
  EXPECT_EQ(assigned.get_remaining(), 7u);
}

// read_string reads the 4-byte count first and fails without reading text when the count exceeds
// the bytes left; with fewer than 4 bytes even the count cannot be read and the position stays 0.
TEST(BinaryStream, StringCountsAreCheckedAgainstTheBytesLeft) {
  struct Case {
    Bytes bytes;
    int result;
    uint32_t pos;
    std::string text;
  };
  // A count of 0xFFFFFFFF with one byte left fails at position 4 just like a count one too large;
  // a zero count succeeds with empty text.
  const Case cases[] = {
      {{0, 0, 0, 2, 'h', 'i'}, 0, 6, "hi"},
      {{0, 0, 0, 3, 'h', 'i'}, -3994, 4, ""},  // the count stays consumed
      {{0xFF, 0xFF, 0xFF, 0xFF, 'x'}, -3994, 4, ""},
      {{0xFF, 0xFF, 0xFF}, -3994, 0, ""},
      {{0, 0, 0, 0}, 0, 4, ""},
  };
  for (const Case& c : cases) {
    BinaryStreamInput in(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    std::string text;
    EXPECT_EQ(in.read_string(text, nullptr), c.result);
    EXPECT_EQ(in.get_pos(), c.pos);
    EXPECT_EQ(text, c.text);
  }
}

// The buffer holds the 24-character text and its terminator; it is filled with 'X' first so that
// bytes left unwritten before the terminator show up in the result.
std::string text_of(const Date& date) {
  char buffer[25];
  std::memset(buffer, 'X', sizeof buffer);
  date.to_string(buffer);
  return buffer;
}

TEST(Date, TextForm) {
  struct Case {
    Date date;
    const char* text;
  };
  // Month and day are zero-based (month 3, day 12 is Apr 13), the fractional second is cut in the
  // text (7.9 prints 07), years print as four digits with leading zeros, UtcTime 0 is the start of
  // 1970, and 1334307907 seconds gives the same text as the fields it matches.
  const Case cases[] = {
      {Date(), "Sat Jan 01 00:00:00 2000"},
      {Date(2012, 3, 12, 9, 5, 7.9), "Fri Apr 13 09:05:07 2012"},
      {Date(1970, 0, 0, 0, 0, 0.0), "Thu Jan 01 00:00:00 1970"},
      {Date(2000, 1, 28, 23, 59, 59.0), "Tue Feb 29 23:59:59 2000"},
      {Date(1, 0, 0, 0, 0, 0.0), "Mon Jan 01 00:00:00 0001"},
      {Date(0, 0, 0, 0, 0, 0.0), "Sat Jan 01 00:00:00 0000"},
      {Date(nuv::sys::UtcTime(int64_t(0))), "Thu Jan 01 00:00:00 1970"},
      {Date(nuv::sys::UtcTime(int64_t(1334307907))), "Fri Apr 13 09:05:07 2012"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.date), c.text);
}

TEST(Date, ParsingChecksEachFieldInTurn) {
  LogCapture log;
  struct Case {
    const char* text;
    int result;
    const char* message;
  };
  // parse answers 0 or -3995 and logs one message for the first field that fails; month names
  // match only in their exact case, Feb 29 is valid only in a leap year, and a text without its
  // year fails as a whole string.
  const Case cases[] = {
      {"Thu Feb 29 12:00:00 2012", 0, nullptr},
      {"Thu Feb 29 12:00:00 2011", -3995, "ctor(): Invalid day"},
      {"Xyz Abc 01 00:00:00 2000", -3995, "ctor(): Invalid month"},
      {"Mon jan 01 00:00:00 2001", -3995, "ctor(): Invalid month"},
      {"Mon Jan 01 24:00:00 2001", -3995, "ctor(): Invalid hour"},
      {"Mon Jan 01 23:60:00 2001", -3995, "ctor(): Invalid minute"},
      {"Mon Jan 01 23:59:60 2001", -3995, "ctor(): Invalid second"},
      {"Mon Jan 00 23:59:59 2001", -3995, "ctor(): Invalid day"},
      {"Mon Jan 01 23:59:59", -3995, "ctor(): Invalid string"},
  };
  for (const Case& c : cases) {
    // Cleared so each case sees only its own messages.
    log.clear();
    Date date;
    EXPECT_EQ(date.parse(c.text), c.result) << c.text;
    if (c.message) EXPECT_EQ(log.messages(), std::vector<std::string>{c.message}) << c.text;
    else EXPECT_TRUE(log.messages().empty()) << c.text;
  }

  // Fields checked before a failure keep their new values.
  Date date(1999, 5, 5, 5, 5, 5.0);
  // Year, month and day are stored before hour 24 fails: year 2004, month index 2 and day index 0
  // are kept, while hour keeps its old 5.
  EXPECT_EQ(date.parse("Mon Mar 01 24:00:00 2004"), -3995);
  EXPECT_EQ(date.get_year(), 2004);
  EXPECT_EQ(date.get_month(), 2);
  EXPECT_EQ(date.get_day(), 0);
  EXPECT_EQ(date.get_hour(), 5);

  EXPECT_EQ(text_of(Date("Thu Feb 29 12:00:00 2012")), "Wed Feb 29 12:00:00 2012");  // the weekday is computed
  // The constructor from text throws std::runtime_error when parsing fails, Feb 30 here, and its
  // message says only that the string is invalid, not which field.
  try {
    Date bad("Thu Feb 30 12:00:00 2012");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "nuv::sys::Date::Date(): Invalid string.");
  }
}

TEST(Date, CalendarArithmetic) {
  // Every fourth year is leap except centuries not divisible by 400; the rule holds for year 0 and
  // negative years too.
  EXPECT_TRUE(Date::is_leap_year(2000));
  EXPECT_TRUE(Date::is_leap_year(2012));
  EXPECT_FALSE(Date::is_leap_year(1900));
  EXPECT_FALSE(Date::is_leap_year(2011));
  EXPECT_TRUE(Date::is_leap_year(0));
  EXPECT_TRUE(Date::is_leap_year(-4));
  // Month index 1 is February.
  EXPECT_EQ(Date::get_month_length(2012, 1), 29);
  EXPECT_EQ(Date::get_month_length(2011, 1), 28);
  // Days before March 1 2012: 31 + 29 = 60, zero-based.
  EXPECT_EQ(Date::get_day_of_year(2012, 2, 0), 60);
  // Day numbers count from Jan 1 of year 0 as day 0: year 0 is leap so year 1 begins at 366, year
  // -1, not leap, begins at -365, and 1970 begins at 719528.
  EXPECT_EQ(Date::get_day_number(0, 0, 0), 0);
  EXPECT_EQ(Date::get_day_number(1, 0, 0), 366);
  EXPECT_EQ(Date::get_day_number(-1, 0, 0), -365);
  EXPECT_EQ(Date::get_day_number(1970, 0, 0), 719528);

  // The conversion back is the exact inverse, across centuries and year 0.
  for (long n = -800000; n <= 800000; n += 997) {
    int y, m, d;
    Date::conv_day_number_to_date(n, y, m, d);
    ASSERT_EQ(Date::get_day_number(y, m, d), n);
    ASSERT_GE(d, 0);
    ASSERT_LT(d, Date::get_month_length(y, m));
  }

  struct Case {
    Date start;
    int years, months, days, hours, minutes;
    double seconds;
    const char* text;
  };
  // Fields carry over: Jan 31 plus one month is Feb 31, which rolls into March, Mar 3 in 2011 and
  // Mar 2 in 2012; minus 13 months from Jan 2012 is Dec 2010; Feb 29 2012 plus a year is Mar 1
  // 2013; 366 days from Jan 1 2012, a leap year, reach Jan 1 2013, then 25 h and 61 min give Jan 2
  // 02:01.
  const Case cases[] = {
      {Date(1999, 11, 30, 23, 59, 45.0), 0, 0, 0, 0, 0, 30.0, "Sat Jan 01 00:00:15 2000"},
      {Date(2011, 0, 30, 12, 0, 0.0), 0, 1, 0, 0, 0, 0.0, "Thu Mar 03 12:00:00 2011"},
      {Date(2012, 0, 30, 12, 0, 0.0), 0, 1, 0, 0, 0, 0.0, "Fri Mar 02 12:00:00 2012"},
      {Date(2012, 0, 0, 0, 0, 0.0), 0, 0, 0, 0, 0, -1.0, "Sat Dec 31 23:59:59 2011"},
      {Date(2012, 0, 0, 0, 0, 0.0), 0, -13, 0, 0, 0, 0.0, "Wed Dec 01 00:00:00 2010"},
      {Date(2012, 1, 28, 0, 0, 0.0), 1, 0, 0, 0, 0, 0.0, "Fri Mar 01 00:00:00 2013"},
      {Date(2012, 0, 0, 0, 0, 0.0), 0, 0, 366, 25, 61, 0.0, "Wed Jan 02 02:01:00 2013"},
  };
  for (const Case& c : cases) {
    Date date = c.start;
    date.add(c.years, c.months, c.days, c.hours, c.minutes, c.seconds);
    EXPECT_EQ(text_of(date), c.text);
  }
  // The receiver minus the argument: from Dec 31 1999 23:59:30.5 to Jan 2 2000 is one day plus
  // 29.5 s, 86429.5; an earlier receiver gives a negative difference.
  EXPECT_EQ(Date(2000, 0, 1, 0, 0, 0.0).get_diff_in_seconds(Date(1999, 11, 30, 23, 59, 30.5)), 86429.5);
  EXPECT_EQ(Date(1999, 11, 30, 0, 0, 0.0).get_diff_in_seconds(Date(2000, 0, 0, 0, 0, 0.0)), -86400.0);
}

TEST(Date, BinaryForm) {
  LogCapture log;
  VectorSink sink;
  // The year as a 4-byte big-endian int (0x07DC is 2012), month, day, hour and minute as one byte
  // each, and the second as an 8-byte double (7.5 is 40 1E then zeros), 16 bytes in all.
  Date(2012, 3, 12, 9, 5, 7.5).write(sink);
  EXPECT_EQ(sink.bytes, (Bytes{0, 0, 0x07, 0xDC, 3, 12, 9, 5, 0x40, 0x1E, 0, 0, 0, 0, 0, 0}));
  BinaryStreamInput in(sink.bytes.data(), static_cast<uint32_t>(sink.bytes.size()));
  Date back;
  EXPECT_EQ(back.read(in), 0);
  EXPECT_EQ(text_of(back), "Fri Apr 13 09:05:07 2012");
  // Reading back keeps the fractional 7.5 seconds that the text form cuts to 07.
  EXPECT_EQ(back.get_second(), 7.5);
  EXPECT_TRUE(log.messages().empty());

  // Each cut length stops inside one field: 0 or 3 bytes fail the 4-byte year, 4 to 7 bytes fail
  // month, day, hour and minute in turn, and 15 bytes leave the 8-byte second one byte short.
  const char* fields[] = {"_year", "_year", "_month", "_day", "_hour", "_minute", "_second"};
  const uint32_t lengths[] = {0, 3, 4, 5, 6, 7, 15};
  for (int i = 0; i < 7; ++i) {
    log.clear();
    BinaryStreamInput cut(sink.bytes.data(), lengths[i]);
    Date date;
    EXPECT_EQ(date.read(cut), -3994);
    EXPECT_EQ(log.messages(), std::vector<std::string>{std::string("Date: Error while reading ") + fields[i]});
  }
}

}  // namespace
