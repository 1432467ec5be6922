// The positional formatter through its public entry points: placeholders,
// modifiers, the bounded buffer and cut output.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "nuv/txt/out/Print.h"
#include "nuv/txt/out/PrintNa.h"

using nuv::txt::out::Print;
using nuv::txt::out::PrintInterface;
using nuv::txt::out::PrintNa;

namespace {

// One table row: `args` is applied to both the unbounded and the bounded device, so it must feed
// the same arguments each time it is called.
struct Case {
  const char* format;
  std::function<void(PrintInterface&)> args;
  const char* expected;  // or one of the two markers below
};

// The format is rejected: the device is reset, nothing is produced.
const char* const REJECTED = "<rejected>";
// Arguments are missing: the device keeps what it held.
const char* const NO_TEXT = "<no text>";

// Each case runs twice. The first run goes through a Print that already holds "untouched" and is
// continued with print_cont, so the three outcomes stay apart: produced text is appended, a
// rejection empties the device, and missing arguments leave the marker alone. The second run goes
// through a fresh PrintNa over a 'Z'-filled buffer, which checks the stored bytes and the count.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("format \"") + c.format + "\"");
    Print p;
    p.print("untouched");
    p.print_cont(c.format);  // appends, so "no text" leaves the marker
    c.args(p);
    // The markers are recognised by pointer, not by content, so a case must use the constants
    // REJECTED and NO_TEXT themselves.
    const bool produced = c.expected != REJECTED && c.expected != NO_TEXT;
    // For example, "%2%" with args(1, 2) must give "untouched2", NO_TEXT must give "untouched" and
    // REJECTED must give "".
    const std::string want = produced ? std::string("untouched") + c.expected
                             : c.expected == NO_TEXT ? "untouched" : "";
    EXPECT_EQ(p.get_string(), want);

    // The same through the bounded device, cleanly started.
    char buf[256];
    // The buffer is filled with 'Z' and its last byte is a terminator. The capacity of 255 leaves
    // byte 255 for that terminator, so an untouched buffer stays a readable string whose first
    // byte is still 'Z'.
    std::memset(buf, 'Z', sizeof buf);
    buf[255] = '\0';
    PrintNa na(buf, 255);
    na.print(c.format);
    c.args(na);
    if (produced) {
      EXPECT_STREQ(buf, c.expected);
      EXPECT_EQ(na.get_length(), int(std::strlen(c.expected)));
    } else {
      EXPECT_EQ(buf[0], 'Z') << "a format that produces no text leaves the buffer untouched";
    }
  }
}

// The values are captured by copy, and the fold expression hands them over one arg call at a time,
// left to right. args() with no values feeds nothing.
template <typename... T>
std::function<void(PrintInterface&)> args(T... v) {
  return [=](PrintInterface& p) { (p.arg(v), ...); };
}

}  // namespace

// Arguments are numbered from 1, and one argument may fill several placeholders. "%0%" yields
// nothing, as "%0%|%1%" giving "|5" shows. Arguments beyond the highest placeholder are ignored. A
// plain char argument prints as its code, so 'y' in the last case gives "121".
TEST(Formatter, placeholders) {
  check_cases({
    {"plain text", args(), "plain text"},
    {"", args(), ""},
    {"100%%", args(), "100%"},
    {"50%x", args(), "50%x"},
    {"%%%%", args(), "%%"},
    {"abc%", args(), REJECTED},
    {"%1", args(1), REJECTED},
    {"%1m3", args(1), REJECTED},
    {"%2%", args(1, 2), "2"},
    {"%1%-%1%", args(7), "7-7"},
    {"%1% %2%", args(1), NO_TEXT},
    {"%1%", args(1, 2, 3), "1"},
    {"%0%|%1%", args(5), "|5"},
    {"%65%", args(1), REJECTED},
    {"%99999999999999%", args(1), REJECTED},
    {"a%1%b%2%c", args("x", 'y'), "axb121c"},
  });
}

// Modifiers follow the argument number. Worked case: "%2m8Xrw0%" takes 3054, writes it in
// upper-case hex as "BEE", then right-aligns it in 8 columns filled with '0', giving "00000BEE".
// When the number does not fit its width, r and c fill the width with '#', and the default
// alignment writes a single '#'.
TEST(Formatter, integers) {
  check_cases({
    {"%1%", args(0), "0"},
    {"%1%", args(-42), "-42"},
    {"%1%", args(LLONG_MIN), "-9223372036854775808"},
    {"%1%", args(LLONG_MAX), "9223372036854775807"},
    {"%1%", args(ULLONG_MAX), "18446744073709551615"},
    {"%1%", args(std::uint64_t(1) << 63), "9223372036854775808"},
    {"%1%", args(4294967295u), "4294967295"},
    {"%1%", args(-1L), "-1"},
    {"%1%", args(short(-3)), "-3"},
    {"%1%", args(static_cast<unsigned char>(200)), "200"},
    {"%1%", args(static_cast<signed char>(-5)), "-5"},
    // A plain char is an integer too.
    {"%1%", args('A'), "65"},
    {"%1%", args('c'), "99"},
    {"%1m3rw_%", args('c'), "_99"},
    {"%1X%", args('q'), "71"},
    {"%1%", args(char(0)), "0"},
    {"%1%", args(true), "1"},
    {"0x%2m8Xrw0%", args(0, 3054), "0x00000BEE"},
    {"%1m8rw0X%", args(0xABCu), "00000ABC"},
    {"%1m2rw0x%", args(10), "0a"},
    {"%1m2r%", args(1234), "##"},
    {"%1m2%", args(1234), "#"},
    {"%1m2c%", args(1234), "##"},
    {"%1m0r%", args(5), ""},
    {"%1m6r%", args(42), "    42"},
    {"%1m6c%", args(42), "  42  "},
    {"%1m7c%", args(42), "  42   "},
    {"%1m6k%|", args(42), "42    |"},
    {"%1m6%|", args(42), "42|"},
    {"%1m6rw*%", args(-42), "***-42"},
    {"%1m6rw0%", args(-42), "-00042"},
    {"%1s3%", args(1234567), "1 234 567"},
    {"%1s3%", args(123), "123"},
    {"%1s3rm10w0%", args(1234), "00 001 234"},
    {"%1s3rm10w0%", args(123), "00 000 123"},
    {"%1s3rm8w0%", args(-1234), "-001 234"},
    {"%1s4b%", args(0xA5), "1010 0101"},
    {"%1+%", args(5), "+5"},
    {"%1+%", args(0), "+0"},
    {"%1+%", args(-5), "-5"},
    {"%1-%", args(5), " 5"},
    {"%1x%", args(-255), "-ff"},
    {"%1X%", args(-255), "-FF"},
    {"%1b%", args(5), "101"},
    {"%1B%", args(0), "0"},
    {"%1b%", args(ULLONG_MAX), "1111111111111111111111111111111111111111111111111111111111111111"},
    {"%1xd%", args(255), "255"},
    {"%1x%", args(ULLONG_MAX), "ffffffffffffffff"},
    {"0x%1X%", args(reinterpret_cast<const void*>(std::uintptr_t(0xDEADBEEF))), "0xDEADBEEF"},
    {"%1%", args(static_cast<const void*>(nullptr)), "0"},
  });
}

// A string longer than its width is cut on the side its alignment gives up. r keeps the end
// ("def"), c keeps the middle ("bcd"), and k or the default keeps the start ("abc").
TEST(Formatter, strings) {
  check_cases({
    {"%1%", args("text"), "text"},
    {"[%1%]", args(static_cast<const char*>(nullptr)), "[]"},
    {"%1m35k%: %2%", args("Name", 7), "Name                               : 7"},
    {"%1m3r%", args("abcdef"), "def"},
    {"%1m3c%", args("abcdef"), "bcd"},
    {"%1m3%", args("abcdef"), "abc"},
    {"%1m3k%", args("abcdef"), "abc"},
    {"%1m6rw.%", args("abc"), "...abc"},
    {"%1m6c%|", args("abc"), " abc  |"},
    {"%1m6%|", args("abc"), "abc|"},
    {"%1m4c%", args("abcdefg"), "bcde"},
    {"%1D%", args("MiXed 1"), "MIXED 1"},
    {"%1d%", args("MiXed 1"), "mixed 1"},
  });
  // A std::type_info argument prints as its name().
  Print p;
  p.print("%1%").arg(typeid(int));
  EXPECT_EQ(p.get_string(), typeid(int).name());
}

// The float cases pin rounding and truncation, including rounding that carries into a new digit:
// 9.96 at one decimal gives "10". Rounding can also pass DBL_MAX. The width cases show decimals
// being dropped before the number falls back to '#'.
TEST(Formatter, floating_point) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  check_cases({
    // Default modifiers: general notation, 6 decimals, trailing zeros dropped.
    {"%1%", args(2.5), "2.5"},
    {"%1%", args(100.0), "100"},
    {"%1%", args(1.0 / 3), "0.333333"},
    {"%1%", args(0.1), "0.1"},
    {"%1%", args(0.0), "0"},
    {"%1%", args(-0.0), "0"},
    {"%1%", args(-1.25), "-1.25"},
    {"%1%", args(1e-6), "0.000001"},
    {"%1%", args(1e-7), "1e-7"},
    {"%1%", args(9999999999.0), "9999999999"},
    {"%1%", args(12345678901.0), "1.234568e10"},
    {"%1%", args(5e-324), "5e-324"},
    {"%1%", args(DBL_MAX), "1.797693e308"},
    {"%1%", args(1.5f), "1.5"},
    {"%1%", args(2.5L), "2.5"},
    // The plug-in's parameter display.
    {"%1fp7%", args(0.5), "0.5"},
    {"%1fp7%", args(440.0), "440"},
    {"%1fp7%", args(1.0 / 3), "0.3333333"},
    // Notations, precision, rounding, truncation, kept zeros.
    {"%1ep2%", args(12345.0), "1.23e4"},
    {"%1e3%", args(0.00015), "1.5e-004"},
    {"%1es3%", args(12345.0), "12.345e3"},
    {"%1es3%", args(0.00012345), "123.45e-6"},
    {"%1fp2%", args(0.125), "0.13"},
    {"%1fp2%", args(-0.125), "-0.13"},
    {"%1fvp3%", args(2.5), "2.500"},
    {"%1ftp1%", args(0.99), "0.9"},
    {"%1fp1%", args(9.96), "10"},
    {"%1fvp1%", args(9.96), "10.0"},
    {"%1fp0%", args(0.5), "1"},
    {"%1fvp0%", args(2.5), "3"},
    {"%1f%", args(1e20), "100000000000000000000"},
    {"%1fp100%", args(1e-300), "0"},
    {"%1ep0%", args(DBL_MAX), "2e308"},  // rounding past the largest double
    {"%1ep30%", args(9.999999999999999e22), "9.999999999999999e22"},
    {"%1e%", args(0.0), "0e0"},
    {"%1Ep2+%", args(12345.0), "+1.23e+4"},  // only b, d and x choose the case
    {"%1Dep2%", args(12345.0), "1.23E4"},
    {"%1e-%", args(1.0), " 1e+0"},
    // Width: decimals give way first, then the number does not fit.
    {"%1m6%", args(3.14159), "3.1416"},
    {"%1m5%", args(123456.0), "#"},
    {"%1m5r%", args(123456.0), "#####"},
    {"%1m4vp3%", args(123.4), "123."},
    {"%1m8c%", args(1.5), "  1.5   "},
    {"%1m8rw0%", args(-3.25), "-0003.25"},
    {"%1s3f%", args(1234567.5), "1 234 567.5"},
    {"%1s3rm14w0f%", args(1234.5), " 000 001 234.5"},
    // Other radices.
    {"%1x%", args(255.5), "ff.8"},
    {"%1X%", args(255.5), "FF.8"},
    {"%1b%", args(0.375), "0.011"},
    {"%1xp3%", args(0.1), "0.19a"},
    // NaN and infinities.
    {"%1%", args(nan), "nan"},
    {"%1X%", args(nan), "NAN"},
    {"%1%", args(inf), "inf"},
    {"%1%", args(-inf), "-inf"},
    {"%1+%", args(inf), "+inf"},
    {"%1m6rw0%", args(-inf), "  -inf"},
    {"%1m2%", args(inf), "#"},
  });
}

// The extras after the value feed modifier numbers: '!' takes the next one, and "$n" takes extra
// number n. So "m$2" with extras (9, 3) gives width 3 and "[  7]". Malformed or out-of-range
// numbers make the placeholder produce nothing, while the text around it stays.
TEST(Formatter, modifier_numbers_and_errors) {
  const auto extras = [](int v, int e1, int e2, int e3, int e4) {
    return [=](PrintInterface& p) { p.arg(v, e1, e2, e3, e4); };
  };
  check_cases({
    {"[%1m!r%]", extras(7, 4, 0, 0, 0), "[   7]"},
    {"[%1m!rw!%]", extras(7, 4, 0, 0, 0), "[!!!7]"},  // "w" takes the next character, whatever it is
    {"[%1m$2r%]", extras(7, 9, 3, 0, 0), "[  7]"},
    {"[%1m!r%]", extras(7, -4, 0, 0, 0), "[]"},  // width 0: nothing fits, "#" repeated zero times
    {"[%1m!m!m!m!m!%]", extras(7, 1, 1, 1, 1), "[]"},  // a fifth "!"
    {"[%1m$5%]", extras(7, 1, 1, 1, 1), "[]"},
    {"[%1m$0%]", extras(7, 1, 1, 1, 1), "[]"},
    {"[%1m%]", args(7), "[]"},
    {"[%1mx%]", args(7), "[]"},
    {"[%1m1w%]", args(7), "[]"},
    {"[%1m9999999999%]", args(7), "[]"},
    {"[%1m214748364%]", args(7), "[7]"},
    {"[%1zq?%]", args(7), "[7]"},  // unknown modifiers are ignored
    {"[%1r8w0b%]", args(5), "[101]"},
  });
}

TEST(Formatter, random_modifiers_stay_in_bounds) {
  // Any mix of modifiers and argument kinds: the bounded device never writes
  // past its buffer and counts exactly what the unbounded one produces.
  const char alphabet[] = "+-bBcdDeEfgkKlmoprstvwxX0123456789!$%.";
  // The seed is fixed, so a failing format repeats on every run and SCOPED_TRACE can name it.
  std::mt19937 rng(3);
  const double doubles[] = {0.0, -1.5, 1e300, 5e-324, 123.456, 1.0 / 3, -0.0, 9.995,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (int round = 0; round < 20000; ++round) {
    // A '%' from the alphabet would close the placeholder early, so it is replaced by 'm'.
    std::string format = "<%1a";  // "a" ends the argument number and means nothing
    const int nbr_mod = int(rng() % 8);
    for (int i = 0; i < nbr_mod; ++i) {
      char c = alphabet[rng() % (sizeof alphabet - 1)];
      if (c == '%') c = 'm';
      format += c;
    }
    format += "%>";
    Print big;
    char buf[40];
    std::memset(buf, 'G', sizeof buf);
    // The 40-byte buffer gets a capacity of 20, so byte 20 holds the terminator and bytes 21 to 39
    // must keep their 'G' whatever the format asks for.
    PrintNa small(buf, 20);
    const int kind = int(rng() % 4);
    // e runs from -5 to 34. As the first extra it drives '!' and "$1", so negative, zero and wide
    // widths all occur.
    const int e = int(rng() % 40) - 5;
    const std::uint32_t r = rng();
    for (PrintInterface* p : {static_cast<PrintInterface*>(&big), static_cast<PrintInterface*>(&small)}) {
      p->print(format.c_str());
      switch (kind) {
      // This subtracts 2^31 from a random 32-bit value, so signed values on both sides of zero
      // occur. The default case shifts the value by 33, so unsigned values above 2^33 occur.
      case 0: p->arg(std::int64_t(r) - (1ll << 31), e, 7, 300, -3); break;
      case 1: p->arg(doubles[r % 10], e, 7, 30, -3); break;
      case 2: p->arg("some text", e, 7, 300, -3); break;
      default: p->arg(static_cast<unsigned long long>(r) << 33, e, 7, 300, -3); break;
      }
    }
    SCOPED_TRACE(format);
    // The bounded device must report the full length even when it stores only its first 20 bytes.
    ASSERT_EQ(small.get_length(), big.get_length());
    for (int i = 21; i < 40; ++i) ASSERT_EQ(buf[i], 'G');
    ASSERT_EQ(std::string(buf), big.get_string().substr(0, 20));
  }
}

// On overflow the device stores capacity bytes plus a terminator but still counts every character.
// Here the text is 1500 'x' plus '!', so it counts 1501 and stores 1023.
TEST(Formatter, bounded_buffer) {
  // The log's idiom: 1024 bytes, capacity 1023.
  char buf[1024];
  PrintNa na(buf, 1023);
  const std::string long_text(1500, 'x');
  na.print("%1%!").arg(long_text.c_str());
  EXPECT_TRUE(na.is_overflowed());
  EXPECT_EQ(na.get_length(), 1501);
  EXPECT_EQ(std::strlen(buf), 1023u);
  EXPECT_EQ(std::string(buf), std::string(1023, 'x'));

  // Text exactly as long as the capacity is not an overflow.
  const std::string exact(1023, 'y');
  na.print("%1%").arg(exact.c_str());
  EXPECT_FALSE(na.is_overflowed());
  EXPECT_EQ(na.get_length(), 1023);
  EXPECT_EQ(std::string(buf), exact);

  // A small buffer: cut, terminated, nothing written past it.
  char small[8];
  std::memset(small, 'Z', sizeof small);
  PrintNa tiny(small, 4);
  // "123-456" has 7 characters. Capacity 4 keeps "123-" with its terminator at small[4], so
  // small[5] must keep its 'Z'.
  tiny.print("%1%-%2%").arg(123).arg(456);
  EXPECT_STREQ(small, "123-");
  EXPECT_EQ(small[5], 'Z');
  EXPECT_EQ(tiny.get_length(), 7);
  EXPECT_TRUE(tiny.is_overflowed());

  // A huge width only counts, it is never stored.
  PrintNa counted(small, 4);
  // The padding is counted as one hundred million characters, yet only the first 4 spaces are
  // stored.
  counted.print("%1m100000000r%").arg(7);
  EXPECT_EQ(counted.get_length(), 100000000);
  EXPECT_STREQ(small, "    ");
}

TEST(Formatter, continuation_and_rejection) {
  char buf[64];
  PrintNa na(buf, 63);
  na.print("a=%1%").arg(1);
  na.print_cont(", b=%1%").arg(2);
  na.print_cont("!");
  EXPECT_STREQ(buf, "a=1, b=2!");
  EXPECT_EQ(na.get_length(), 9);

  // Until the last argument arrives, the previous text stays.
  na.print("%1%+%2%").arg(3);
  EXPECT_STREQ(buf, "a=1, b=2!");
  na.arg(4);
  EXPECT_STREQ(buf, "3+4");

  // A rejected format resets the device; later arguments do nothing.
  na.print("broken %1");
  EXPECT_EQ(na.get_length(), 0);
  na.arg(5);
  EXPECT_STREQ(buf, "3+4");
  EXPECT_EQ(na.get_length(), 0);

  // A format naming more than 64 arguments is rejected; 64 is fine.
  std::string many;
  for (int i = 1; i <= 64; ++i) many += "%" + std::to_string(i) + "%";
  Print p;
  p.print(many.c_str());
  for (int i = 1; i <= 70; ++i) p.arg(i % 10);
  EXPECT_EQ(p.get_string().size(), 64u);
  p.print((many + "%65%").c_str());
  for (int i = 1; i <= 65; ++i) p.arg(1);
  EXPECT_EQ(p.get_string(), "");
}

// Runs of text beside "%%" and placeholders, in formats short and longer than
// what the formatter keeps from checking a format.
TEST(Formatter, runs_of_text_around_placeholders) {
  // "repeated" has 40 copies of an 8-character piece, a 320-character format, while its output of
  // 200 characters still fits the 255-byte device. "many" mixes placeholders 1 to 30 with "%%",
  // and each value i % 10 prints one digit.
  std::string repeated, repeated_want, percents, percents_want, many, many_want;
  for (int i = 0; i < 40; ++i) {
    repeated += "<%1%|%%>";
    repeated_want += "<9|%>";
    percents += "a%%";
    percents_want += "a%";
  }
  for (int i = 1; i <= 30; ++i) {
    many += "%" + std::to_string(i) + "%%%,";
    many_want += std::to_string(i % 10) + "%,";
  }
  // The broken "%1" comes only after 320 valid characters, so the format must be checked to its
  // end before any text is produced.
  const std::string broken_late = repeated + "%1";
  const auto thirty = [](PrintInterface& p) {
    for (int i = 1; i <= 30; ++i) p.arg(i % 10);
  };
  check_cases({
    {"%1%%%%2%", args(1, 2), "1%2"},
    {"%%%1%%%", args(3), "%3%"},
    {"%%%%%1%x%%", args(4), "%%4x%"},
    {"x%1%%%%1%y", args(5), "x5%5y"},
    {repeated.c_str(), args(9), repeated_want.c_str()},
    {percents.c_str(), args(), percents_want.c_str()},
    {many.c_str(), thirty, many_want.c_str()},
    {broken_late.c_str(), args(9), REJECTED},
  });
}
