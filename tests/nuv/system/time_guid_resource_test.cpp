// Resources, GUIDs, OS information, COM use and UTC time.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <win32_testing.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/Guid.h"
#include "nuv/sys/OsInfo.h"
#include "nuv/sys/ResourceLoader.h"
#include "nuv/sys/UtcTime.h"
#include "nuv/sys/win32/LocalUseCom.h"
#include "nuv/util/Date.h"
#include "nuv/util/FileDescriptor.h"

namespace {

using nuv::sys::Guid;
using nuv::sys::UtcTime;
using nuv::util::Date;

// Both failing loads return false and leave the vector as it was; only a successful load replaces
// its contents.
TEST(ResourceLoader, LoadsByNameInAnyCase) {
  auto& loader = nuv::sys::ResourceLoader::use_instance();
  std::vector<unsigned char> data{1, 2, 3};
  EXPECT_FALSE(loader.load("missing", data));
  EXPECT_EQ(data, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_FALSE(loader.load("empty", data));
  EXPECT_EQ(data, (std::vector<unsigned char>{1, 2, 3}));
  ASSERT_TRUE(loader.load("id_17", data));
  // The length argument is needed because the text holds a NUL: 13 bytes of payload text, 4 raw
  // bytes, 9 for the ID_17 part and the newline make 27.
  const std::string expected("payload bytes\0\1\2\xff of ID_17\n", 27);
  EXPECT_EQ(std::string(data.begin(), data.end()), expected);
}

// The text form lists the 16 bytes in their stored order, two hex digits each, with no swapping of
// the leading fields, so bytes 01 23 45 67 print as 01234567.
TEST(Guid, TextFormsAndOrder) {
  const unsigned char bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  Guid id(bytes);
  std::string text;
  id.to_string(text, false, false);
  EXPECT_EQ(text, "0123456789abcdef0123456789abcdef");
  id.to_string(text, true, true);
  EXPECT_EQ(text, "01234567-89AB-CDEF-0123-456789ABCDEF");
  for (const char* form : {"0123456789abcdef0123456789abcdef", "01234567-89AB-CDEF-0123-456789ABCDEF"}) {
    Guid back;
    ASSERT_TRUE(back.from_string(form)) << form;
    EXPECT_EQ(back, id);
  }
  // A text of another length or with other characters changes nothing.
  for (const char* bad : {"0123", "0123456789abcdef0123456789abcdef00", "0123456789abcdef0123456789abcdeg",
                          "0123456789abcdef0123456789abcde", "{0123456789abcdef0123456789abcdef}"}) {
    Guid untouched(bytes);
    EXPECT_FALSE(untouched.from_string(bad)) << bad;
    EXPECT_EQ(untouched, id) << bad;
  }
  unsigned char low[16] = {}, high[16] = {};
  low[3] = 0x7F;
  high[3] = 0x80;
  EXPECT_TRUE(Guid(low) < Guid(high));
  EXPECT_FALSE(Guid(high) < Guid(low));
  EXPECT_NE(Guid(low), Guid(high));
  const unsigned char zeros[16] = {};
  EXPECT_EQ(Guid(), Guid(zeros));
}

TEST(Guid, GeneratedAreNewVersionFourAndFailureIsReported) {
  Guid a, b;
  ASSERT_EQ(a.generate(), 0);
  ASSERT_EQ(b.generate(), 0);
  EXPECT_NE(a, b);
  std::string text;
  // The second flag must be the hyphen one, since only in the 36-character form does index 14 hold
  // the version digit and index 19 the variant digit; that digit is 8, 9, a or b in lower case
  // because the first flag is off.
  a.to_string(text, false, true);
  EXPECT_EQ(text[14], '4');  // the version digit stands where the text form puts it
  EXPECT_TRUE(std::string("89ab").find(text[19]) != std::string::npos);

  nuv_test::LogCapture log;
  win32test::inject_failure("UuidCreate", RPC_S_UUID_NO_ADDRESS);
  Guid kept = a;
  // On failure generate() returns ERR_GENERATE, keeps the value it had and logs the status in
  // decimal.
  EXPECT_EQ(kept.generate(), Guid::ERR_GENERATE);
  EXPECT_EQ(kept, a);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"generate(): Cannot create GUID. Returned status 1739."});
}

TEST(OsInfo, TheNtFamily) {
  const auto& info = nuv::sys::OsInfo::get_instance();
  EXPECT_TRUE(info.is_nt);
  EXPECT_FALSE(info.is_win9x);
  EXPECT_EQ(info.version, 8);
  EXPECT_EQ(&info, &nuv::sys::OsInfo::get_instance());
}

TEST(LocalUseCom, EntersOnceAndLeavesOnlyWhatItEntered) {
  // Each case runs on a fresh thread because COM initialisation is per thread, so neither case
  // inherits the other's apartment or the test thread's.
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
      // Counting calls: the thread's own init makes one, the object's S_FALSE init a second and
      // its destructor removes that one, the next init adds one again, so the two
      // uninitialisations bring the count to zero.
      nuv::sys::win32::LocalUseCom com(COINIT_APARTMENTTHREADED, false);
      EXPECT_TRUE(com.is_initialised());  // S_FALSE: already in this apartment
    }
    // Our own initialisation is still there: a third one answers S_FALSE.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
  }).join();
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    nuv_test::LogCapture log;
    {
      // A thread already in the multithreaded apartment cannot switch to a single-threaded one;
      // with false the object only logs the HRESULT as a signed decimal and reports itself
      // uninitialised, and with true it throws.
      nuv::sys::win32::LocalUseCom com(COINIT_APARTMENTTHREADED, false);
      EXPECT_FALSE(com.is_initialised());
    }
    EXPECT_EQ(log.messages(), std::vector<std::string>{"ctor(): CoInitializeEx() failed. Returned code -2147417850."});
    EXPECT_THROW(nuv::sys::win32::LocalUseCom(COINIT_APARTMENTTHREADED, true), std::runtime_error);
    // Nothing was left by the failed ones: one uninitialisation ends COM.
    CoUninitialize();
    // S_OK with no mode error shows the thread left COM entirely and may now choose another
    // apartment model.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
  }).join();
}

TEST(UtcTime, UnixSecondsAndDifferences) {
  UtcTime epoch(Date(1970, 0, 0, 0, 0, 0.0), true);
  int64_t seconds = 99;
  EXPECT_EQ(epoch.to_time_t(seconds), 0);
  EXPECT_EQ(seconds, 0);
  // to_time_t covers 0 through 0xFFFFFFFF seconds: one tick before the epoch and 2^32 seconds both
  // fail with ERR_TIME_T_RANGE, while 0xFFFFFFFF converts exactly.
  UtcTime before;
  before.set_ticks(epoch.get_ticks() - 1);
  EXPECT_EQ(before.to_time_t(seconds), UtcTime::ERR_TIME_T_RANGE);
  EXPECT_EQ(seconds, 0);
  UtcTime late(int64_t(1) << 32);
  EXPECT_EQ(late.to_time_t(seconds), UtcTime::ERR_TIME_T_RANGE);
  UtcTime last(int64_t(0xFFFFFFFF));
  EXPECT_EQ(last.to_time_t(seconds), 0);
  EXPECT_EQ(seconds, 0xFFFFFFFF);
  // The integer constructor counts seconds from 1970, as the 0xFFFFFFFF round trip shows; zero
  // becomes 116444736000000000 ticks, the 1970 epoch in 100 ns units counted from 1601 as Windows
  // file times are.
  EXPECT_EQ(UtcTime(int64_t(0)).get_ticks(), 116444736000000000LL);

  EXPECT_FALSE(UtcTime().is_valid());
  UtcTime a, b;
  a.set_ticks(25000000);
  b.set_ticks(10000000);
  // Ticks are 100 ns: 25,000,000 less 10,000,000 is 15,000,000 ticks, or 1.5 seconds; diff_ticks
  // subtracts its argument, so b less a is negative.
  EXPECT_EQ(a.diff_seconds(b), 1.5L);
  EXPECT_EQ(b.diff_ticks(a), -15000000);
  EXPECT_TRUE(b < a);
  EXPECT_NE(a, b);

  FILETIME file;
  a.to_filetime(file);
  UtcTime c;
  c.set_from_filetime(file);
  EXPECT_EQ(c, a);
}

class LocalTimeZone : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    _saved = zone ? zone : "";
    // Kept apart from _saved because an unset TZ and an empty one are different settings; TearDown
    // unsets it rather than writing an empty value.
    _had = zone != nullptr;
    setenv("TZ", "UTC-2", 1);  // two hours east of UTC, no daylight time
    tzset();
  }
  void TearDown() override {
    if (_had) {
      setenv("TZ", _saved.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string _saved;
  bool _had = false;
};

TEST_F(LocalTimeZone, DatesInLocalTimeAndUtc) {
  // Precision below a millisecond is dropped, after half a tick of rounding.
  Date local(2011, 11, 30, 23, 59, 59.9996);
  // Months and days count from zero, so this is 31 December; with the zone two hours ahead, 23:59
  // local is 21:59 UTC the same day.
  UtcTime from_local(local, false);
  UtcTime expected(Date(2011, 11, 30, 21, 59, 59.999), true);
  EXPECT_EQ(from_local, expected);
  Date back;
  from_local.conv_to_date(back, false);
  EXPECT_EQ(back.get_year(), 2011);
  EXPECT_EQ(back.get_month(), 11);
  EXPECT_EQ(back.get_day(), 30);
  EXPECT_EQ(back.get_hour(), 23);
  EXPECT_EQ(back.get_minute(), 59);
  EXPECT_DOUBLE_EQ(back.get_second(), 59.999);
  from_local.conv_to_date(back, true);
  EXPECT_EQ(back.get_hour(), 21);
}

TEST(UtcTime, FailedConversionsAreReported) {
  nuv_test::LogCapture log;
  UtcTime kept;
  kept.set_ticks(5);
  EXPECT_EQ(kept.conv_from_date(Date(2011, 1, 28, 0, 0, 0.0), true), UtcTime::ERR_DATE_TO_TICKS);  // 29 Feb 2011
  // 67536 is 65536 plus 2000, so a year cut to 16 bits would pass as 2000; the conversion must
  // fail instead and leave the ticks at 5.
  EXPECT_EQ(kept.conv_from_date(Date(67536, 0, 0, 0, 0, 0.0), true), UtcTime::ERR_DATE_TO_TICKS);  // no wrap
  EXPECT_EQ(kept.get_ticks(), 5);
  win32test::inject_failure("LocalFileTimeToFileTime", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(kept.conv_from_date(Date(2011, 1, 1, 0, 0, 0.0), false), UtcTime::ERR_LOCAL_TO_UTC);
  EXPECT_EQ(kept.get_ticks(), 5);
  // The throwing constructor logs the conversion failure and then its own line before throwing,
  // and conv_to_date on an invalid time logs before it throws.
  EXPECT_THROW(UtcTime(Date(2011, 1, 28, 0, 0, 0.0), true), std::runtime_error);
  Date date;
  EXPECT_THROW(UtcTime().conv_to_date(date, true), std::runtime_error);
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{
                "conv_from_date(): Cannot convert human-readable date to ticks, Windows error code 0x00000057.",
                "conv_from_date(): Cannot convert human-readable date to ticks, Windows error code 0x00000057.",
                "conv_to_date(): Cannot convert local ticks to UTC, Windows error 0x00000057.",
                "conv_from_date(): Cannot convert human-readable date to ticks, Windows error code 0x00000057.",
                "ctor(): Cannot construct from date.",
                "conv_to_date(): Cannot convert ticks to human-readable date, Windows error 0x00000057."}));

  UtcTime now = UtcTime::get_current_time();
  EXPECT_GT(now.get_ticks(), UtcTime(Date(2020, 0, 0, 0, 0, 0.0), true).get_ticks());
}

TEST(FileDescriptor, FlagsSizeAndTimesAreKeptByCopies) {
  using nuv::util::FileDescriptor;
  UtcTime created, written;
  created.set_ticks(10);
  written.set_ticks(20);
  for (int flags = 0; flags < 16; ++flags) {
    // The size is given as a low 32-bit half and a high half: 0xFFFFFFFF plus 2 shifted up 32 bits
    // gives 0x2FFFFFFFF.
    const FileDescriptor source("name.txt", created, written, 0xFFFFFFFFu, 2, flags);
    const FileDescriptor copy(source);
    EXPECT_EQ(copy.is_dir(), (flags & FileDescriptor::Flag_DIR) != 0);
    EXPECT_EQ(copy.is_read_only(), (flags & FileDescriptor::Flag_READ_ONLY) != 0);
    EXPECT_EQ(copy.is_hidden(), (flags & FileDescriptor::Flag_HIDDEN) != 0);
    EXPECT_EQ(copy.is_system(), (flags & FileDescriptor::Flag_SYSTEM) != 0);
    EXPECT_EQ(copy.get_size(), 0x2FFFFFFFFull);
    EXPECT_EQ(copy.get_name(), "name.txt");
    EXPECT_EQ(copy.get_creation_time(), created);
    EXPECT_EQ(copy.get_last_write_time(), written);
  }
}

}  // namespace
