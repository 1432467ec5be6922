// Time values with units: reading and printing seconds, milliseconds and
// beats, and the bounds of the printed text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mppi/TimeUnit.h"

namespace {

using mppi::TimeUnit;

TEST(TimeUnit, Conversions) {
  TimeUnit unit;
  EXPECT_EQ(unit.get_unit(), TimeUnit::UNIT_MS);
  EXPECT_EQ(unit.get_tempo(), 120.0);
  EXPECT_STREQ(unit.get_unit_label(), "ms");
  // At the default 120 beats per minute a beat is 0.5 s, so 1 s is 2 beats. At 90 beats per minute
  // a beat is 2/3 s, so 2 s is 3 beats.
  EXPECT_DOUBLE_EQ(unit.conv_sec_to_beat(1.0), 2.0);
  EXPECT_DOUBLE_EQ(unit.conv_beat_to_sec(3.0), 1.5);
  EXPECT_DOUBLE_EQ(unit.conv_sec_to_unit(0.25), 250.0);
  unit.set_unit(TimeUnit::UNIT_BEAT);
  EXPECT_STREQ(unit.get_unit_label(), "beat");
  EXPECT_DOUBLE_EQ(unit.conv_sec_to_unit(1.5), 3.0);
  unit.set_unit(TimeUnit::UNIT_S);
  EXPECT_STREQ(unit.get_unit_label(), "s");
  EXPECT_DOUBLE_EQ(unit.conv_sec_to_unit(1.5), 1.5);
  unit.set_tempo(90.0);
  EXPECT_DOUBLE_EQ(unit.conv_sec_to_beat(2.0), 3.0);
}

TEST(TimeUnit, Parse) {
  struct Case {
    int unit;
    const char* text;
    bool ok;
    double sec;
  };
  // A unit in the text, in either case, overrides the record's unit. A bare number uses the
  // record's unit: at 120 bpm, "3/4" beat is 0.375 s and "1 1/2" beats are 0.75 s. Zero
  // denominators, negative values, nan, inf and overflowing numbers are refused.
  const Case cases[] = {
      {TimeUnit::UNIT_MS, "250ms", true, 0.25},
      {TimeUnit::UNIT_BEAT, "250 MS", true, 0.25},  // the text names its unit
      {TimeUnit::UNIT_BEAT, "1.5 s", true, 1.5},
      {TimeUnit::UNIT_MS, "1.5S", true, 1.5},
      {TimeUnit::UNIT_MS, "40", true, 0.04},  // no unit in the text: the record's
      {TimeUnit::UNIT_S, "40", true, 40.0},
      {TimeUnit::UNIT_BEAT, "2", true, 1.0},
      {TimeUnit::UNIT_BEAT, "3/4", true, 0.375},
      {TimeUnit::UNIT_BEAT, "1 1/2", true, 0.75},
      {TimeUnit::UNIT_BEAT, "1 2", true, 0.25},  // two numbers and a space: 1/2
      {TimeUnit::UNIT_BEAT, "3/4 ", true, 0.375},
      {TimeUnit::UNIT_BEAT, "2 ", true, 1.0},
      {TimeUnit::UNIT_BEAT, "2 beats", true, 2.0},  // holds an "s": seconds
      {TimeUnit::UNIT_BEAT, "3/0", false, 0.0},
      {TimeUnit::UNIT_BEAT, "1 1/0", false, 0.0},
      {TimeUnit::UNIT_BEAT, "1 -1/2", false, 0.0},
      {TimeUnit::UNIT_BEAT, "0", true, 0.0},
      {TimeUnit::UNIT_S, "-1", false, 0.0},
      {TimeUnit::UNIT_MS, "-1", false, 0.0},
      {TimeUnit::UNIT_BEAT, "-1", false, 0.0},
      {TimeUnit::UNIT_S, "", false, 0.0},
      {TimeUnit::UNIT_MS, "ms", false, 0.0},
      {TimeUnit::UNIT_BEAT, "beat", false, 0.0},
      {TimeUnit::UNIT_BEAT, "/", false, 0.0},
      {TimeUnit::UNIT_S, "nan", false, 0.0},  // not a duration
      {TimeUnit::UNIT_BEAT, "inf", false, 0.0},
      {TimeUnit::UNIT_MS, "1e999", false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", \"" << c.text << "\"");
    TimeUnit unit(c.unit, 120.0);
    bool ok = false;
    const double sec = unit.parse(c.text, ok);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(sec, c.sec);
    }
    // parse must leave the record's unit as it was.
    EXPECT_EQ(unit.get_unit(), c.unit);
  }
}

TEST(TimeUnit, ParsersLeaveTheFlagOnSuccess) {
  const TimeUnit unit(TimeUnit::UNIT_BEAT, 120.0);
  bool ok = false;
  // Each of these three parsers succeeds, and ok stays false. Success never sets the flag, and
  // only a failure clears it.
  EXPECT_DOUBLE_EQ(unit.parse_sec("2", ok), 2.0);
  EXPECT_DOUBLE_EQ(unit.parse_ms("2", ok), 0.002);
  EXPECT_DOUBLE_EQ(unit.parse_beat("2", ok), 1.0);
  EXPECT_FALSE(ok);
  ok = true;
  unit.parse_beat("x", ok);
  EXPECT_FALSE(ok);
  ok = true;
  unit.parse_sec(nullptr, ok);
  EXPECT_FALSE(ok);
  ok = true;
  unit.parse(nullptr, ok);
  EXPECT_FALSE(ok);
  ok = true;
  // A tempo of 0 makes a beat value fail.
  TimeUnit(TimeUnit::UNIT_BEAT, 0.0).parse_beat("1", ok);  // no tempo
  EXPECT_FALSE(ok);
}

std::string beat_text(double beats, int width) {
  char buf[64];
  // Every byte starts as '#', so any byte the formatter wrote shows up as changed.
  std::memset(buf, '#', sizeof(buf));
  TimeUnit::format_beat(beats, buf, width);
  // Nothing beyond the width and its terminator.
  for (int pos = width + 1; pos < static_cast<int>(sizeof(buf)); ++pos) EXPECT_EQ(buf[pos], '#') << pos;
  return width >= 0 ? std::string(buf) : std::string("untouched");
}

TEST(TimeUnit, FormatBeat) {
  struct Case {
    double beats;
    int width;
    const char* text;
  };
  // The whole part and the fraction are separated by a space, and fractions reach sixteenths and
  // sixty-fourths. If the fraction does not fit, only the whole part is printed. If the whole part
  // does not fit, the text is empty. In the 1e12 case, 1e12 raised by one part in 100000 gives the
  // whole part 1000010000000.
  const Case cases[] = {
      {1.5, 8, "1 1/2"},
      {0.25, 8, "1/4"},
      {2.0, 8, "2"},
      {0.0, 8, "0"},
      {0.75, 8, "3/4"},
      {1.0 / 3.0, 8, "1/3"},
      {2.0 + 2.0 / 3.0, 8, "2 2/3"},
      {0.5 / 3.0, 8, "1/6"},
      {3.0 / 16.0, 8, "3/16"},
      {7.0 / 64.0, 8, "7/64"},
      {0.9999, 8, "1"},       // rounds up to the next whole beat
      {1.99999, 8, "2"},
      {12.5, 8, "12 1/2"},
      {12.5, 3, "12"},        // no room for a fraction
      {123456.0, 4, ""},      // the whole part does not fit
      {0.5, 1, ""},
      {0.5, 3, "1/2"},
      {0.5, 0, ""},
      {0.5, -1, "untouched"},
      {1e12 + 0.5, 20, "1000010000000 1/2"},  // the nudge applies to the whole value
      {-0.0, 8, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.beats << " beats in " << c.width);
    EXPECT_EQ(beat_text(c.beats, c.width), c.text);
  }
}

TEST(TimeUnit, Format) {
  struct Case {
    int unit;
    double sec;
    int width;
    const char* text;
  };
  // The expected texts match a value raised by one part in 100000 and printed with six significant
  // digits. For example, 250 ms becomes 250.0025, printed as 250.003. Beat texts are in beats at
  // 120 bpm: 0.75 s is 1.5 beats.
  const Case cases[] = {
      {TimeUnit::UNIT_MS, 0.25, 8, "250.003"},  // the nudge reaches the sixth digit
      {TimeUnit::UNIT_MS, 0.25, 3, "250"},
      {TimeUnit::UNIT_S, 1.5, 8, "1.50002"},
      {TimeUnit::UNIT_S, 0.0, 8, "0"},
      {TimeUnit::UNIT_S, 1e20, 20, "1.00001e+20"},
      {TimeUnit::UNIT_BEAT, 0.75, 8, "1 1/2"},
      {TimeUnit::UNIT_BEAT, 0.125, 8, "1/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", " << c.sec << " s in " << c.width);
    const TimeUnit unit(c.unit, 120.0);
    char buf[32];
    std::memset(buf, '#', sizeof(buf));
    unit.format(buf, c.sec, c.width);
    EXPECT_STREQ(buf, c.text);
    // The byte after the width's terminator must stay unwritten.
    EXPECT_EQ(buf[c.width + 1], '#');
  }
}

TEST(TimeUnit, ParseReadsWhatFormatPrints) {
  for (const double beats : {0.25, 0.5, 0.75, 1.0, 1.5, 2.0 / 3.0, 3.25, 7.0 / 8.0, 16.0}) {
    SCOPED_TRACE(beats);
    const TimeUnit unit(TimeUnit::UNIT_BEAT, 120.0);
    // Nine bytes hold the width of 8 plus the terminator.
    char buf[9];
    unit.format(buf, unit.conv_beat_to_sec(beats), 8);
    bool ok = true;
    // The printed fraction must read back to the same seconds within 1e-12, including 2/3.
    EXPECT_NEAR(unit.parse(buf, ok), unit.conv_beat_to_sec(beats), 1e-12) << buf;
    EXPECT_TRUE(ok);
  }
}

}  // namespace
