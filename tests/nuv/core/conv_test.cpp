#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "log_capture.h"
#include "nuv/sys/ConvString.h"

using namespace nuv::sys;

TEST(ConvString, Utf8AndTheAnsiCodePage) {
  std::string out = "old";
  EXPECT_EQ(ConvString_conv_utf8_to_native(out, "", false), 0);
  EXPECT_EQ(out, "");

  // The ANSI code page is UTF-8: every character has its equivalent.
  EXPECT_EQ(ConvString_conv_utf8_to_native(out, "caf\xC3\xA9 \xE2\x82\xAC \xE5\x90\x8D", false), 0);
  EXPECT_EQ(out, "caf\xC3\xA9 \xE2\x82\xAC \xE5\x90\x8D");
  std::string back;
  EXPECT_EQ(ConvString_conv_native_to_utf8(back, out.c_str()), 0);
  EXPECT_EQ(back, out);
  // Bytes from outside that are no UTF-8 read as U+FFFD.
  EXPECT_EQ(ConvString_conv_native_to_utf8(back, "B\xE4nke"), 0);
  EXPECT_EQ(back, "B\xEF\xBF\xBDnke");

  // A code page by its number, as stored texts use: a character outside it
  // is replaced and reported.
  int used = -1;
  EXPECT_EQ(ConvString_conv_multipurpose(out, "caf\xC3\xA9 \xE2\x82\xAC", 1252, CP_UTF8, &used), 0);
  EXPECT_EQ(out, "caf\xE9 \x80");
  EXPECT_EQ(used, 0);
  EXPECT_EQ(ConvString_conv_multipurpose(out, "a\xE5\x90\x8D", 1252, CP_UTF8, &used), 0);
  EXPECT_EQ(out, "a?");
  EXPECT_EQ(used, 1);
}

TEST(ConvString, FailingConversionsAreLogged) {
  nuv_test::LogCapture log;
  std::string out = "kept";
  EXPECT_EQ(ConvString_conv_multipurpose(out, "abc", CP_UTF8, 4711, nullptr), -2959);
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"ConvString_conv_multipurpose(): 1st string length retrieval "
                                                     "failed. Returned Windows error code 0x00000057."});
  EXPECT_EQ(ConvString_conv_multipurpose(out, "abc", 4711, CP_UTF8, nullptr), -2959);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"ConvString_conv_multipurpose(): 2nd string lenth retrieval "
                                                     "failed. Returned Windows error code 0x00000057."});
}
