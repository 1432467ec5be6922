#include <gtest/gtest.h>
#include <windows.h>
#include <win32_testing.h>

#include <string>

namespace {

TEST(Time, TimeGetTimeWrapsAtTwoToThe32) {
  const int64_t before = win32test::clock_offset_ms();
  DWORD now = timeGetTime();
  // Move the clock to 100 ms before the wrap.
  win32test::advance_clock_ms(static_cast<int64_t>(0xFFFFFFFFu - now) - 100);
  DWORD near_end = timeGetTime();
  EXPECT_GE(near_end, 0xFFFFFFFFu - 110);
  win32test::advance_clock_ms(200);
  DWORD after = timeGetTime();
  EXPECT_LT(after, 1000u);
  EXPECT_EQ(static_cast<DWORD>(after - near_end), 200u + (after - near_end - 200u));
  EXPECT_GE(static_cast<DWORD>(after - near_end), 200u);
  EXPECT_LT(static_cast<DWORD>(after - near_end), 300u);
  win32test::advance_clock_ms(before - win32test::clock_offset_ms());
}

TEST(Time, PerformanceCounterFollowsTheClock) {
  LARGE_INTEGER f, a, b;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  win32test::advance_clock_ms(1000);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, f.QuadPart);
  win32test::advance_clock_ms(-1000);
  EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
}

std::u16string from_utf8(const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

TEST(CodePage, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},                      // lone continuation byte
      {"\xC0\x80", u"\uFFFD\uFFFD"},                // overlong NUL
      {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},      // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82", u"\uFFFD"},                      // truncated: one maximal subpart
      {"\xE2\x82x", u"\uFFFDx"},
      {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},           // valid four-byte form
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
  };
  for (const Case& c : cases) EXPECT_EQ(from_utf8(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", 2, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, BufferSizesAndTerminators) {
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, out, sizeof out, nullptr, nullptr), 3);
  EXPECT_STREQ(out, "\xC3\xA9");
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", -1, out, sizeof out, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, AnsiIsWindows1252WithUsedDefault) {
  BOOL used = FALSE;
  char out[16];
  int n = WideCharToMultiByte(CP_ACP, 0, u"\u20AC\u00E9\u4E2D", 3, out, sizeof out, nullptr, &used);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string(out, 3), std::string("\x80\xE9?"));
  EXPECT_TRUE(used);
  WCHAR wide[4];
  n = MultiByteToWideChar(CP_ACP, 0, "\x80\x81\xFF", 3, wide, 4);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u20AC\u0081\u00FF"));
  used = TRUE;
  WideCharToMultiByte(CP_ACP, 0, u"plain", 5, out, sizeof out, "#", &used);
  EXPECT_FALSE(used);
  // A lone surrogate cannot be represented in UTF-8 and becomes U+FFFD.
  const char16_t lone[] = {0xD800, u'a', 0};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, sizeof out, nullptr, nullptr), 5);
  EXPECT_STREQ(out, "\xEF\xBF\xBD"
                    "a");
}

TEST(DebugOutput, GoesToTheSinkTestsSet) {
  std::string seen;
  win32test::set_debug_sink([&](const std::string& text) { seen += text; });
  OutputDebugStringA("one ");
  OutputDebugStringW(u"two");
  win32test::set_debug_sink(nullptr);
  EXPECT_EQ(seen, "one two");
}

}  // namespace
