#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <win32_testing.h>
#include <win32_testing_desktop.h>
#include <win32_testing_dialogs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The clocks held, so that they move only as the test moves them: every
// read is exact, however long the machine takes between reads.
struct HeldClock {
  HeldClock() : offset(win32test::clock_offset_ms()) { win32test::hold_clock(true); }
  ~HeldClock() {
    win32test::advance_clock_ms(offset - win32test::clock_offset_ms());
    win32test::hold_clock(false);
  }
  const int64_t offset;
};

TEST(Time, TimeGetTimeWrapsAtTwoToThe32) {
  HeldClock held;
  const DWORD now = timeGetTime();
  // Move the clock to 100 ms before the wrap.
  win32test::advance_clock_ms(static_cast<int64_t>(0xFFFFFFFFu - now) - 100);
  const DWORD near_end = timeGetTime();
  EXPECT_EQ(near_end, 0xFFFFFFFFu - 100);
  EXPECT_EQ(GetTickCount(), near_end);
  const ULONGLONG near_end_64 = GetTickCount64();
  EXPECT_EQ(static_cast<DWORD>(near_end_64), near_end);
  win32test::advance_clock_ms(200);
  const DWORD after = timeGetTime();
  EXPECT_EQ(after, 99u);
  EXPECT_EQ(static_cast<DWORD>(after - near_end), 200u);
  EXPECT_EQ(GetTickCount(), after);
  // The 64-bit count does not wrap.
  EXPECT_EQ(GetTickCount64(), near_end_64 + 200);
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

// The ANSI code page is UTF-8, under each of its names; Windows-1252 is there
// by its number for texts stored in it.
TEST(CodePage, AnsiIsUtf8And1252IsThereByItsNumber) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(GetOEMCP(), static_cast<UINT>(CP_UTF8));
  struct Case {
    UINT code_page;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {CP_ACP, "B\xC3\xA4nke \xE2\x80\x93 \xC3\x9C", u"B\u00E4nke \u2013 \u00DC"},
      {CP_THREAD_ACP, "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {CP_OEMCP, "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
      {1252, "\x80\xE9\x96\xFF", u"\u20AC\u00E9\u2013\u00FF"},
  };
  for (const Case& c : cases) {
    WCHAR wide[16];
    const int n = MultiByteToWideChar(c.code_page, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16);
    EXPECT_EQ(std::u16string(wide, static_cast<size_t>(std::max(n, 0))), c.wide) << c.code_page;
    char out[32];
    BOOL used = TRUE;
    const int m = WideCharToMultiByte(c.code_page, 0, c.wide.data(), static_cast<int>(c.wide.size()), out, sizeof out,
                                      nullptr, &used);
    EXPECT_EQ(std::string(out, static_cast<size_t>(std::max(m, 0))), c.bytes) << c.code_page;
    EXPECT_FALSE(used) << c.code_page;
  }
  // Invalid input from outside: U+FFFD, no failure; the program learns of a
  // replacement through the default-character flag.
  WCHAR wide[8];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "B\xE4nke", 5, wide, 8), 5);
  EXPECT_EQ(std::u16string(wide, 5), u"B\uFFFDnke");
  const char16_t lone[] = {0xD800, u'a', 0};
  char out[16];
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, out, sizeof out, nullptr, &used), 5);
  EXPECT_STREQ(out, "\xEF\xBF\xBD"
                    "a");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, sizeof out, nullptr, nullptr), 5);
  // 1252 lacks a character: the default one, reported.
  used = FALSE;
  ASSERT_EQ(WideCharToMultiByte(1252, 0, u"\u4E2D\u00E9", 2, out, sizeof out, nullptr, &used), 2);
  EXPECT_EQ(std::string(out, 2), "?\xE9");
  EXPECT_TRUE(used);
}

// A narrow text means the same in the file functions as in a menu: the
// file system's UTF-8 name. One that is not UTF-8 shows with U+FFFD and, as a
// file's name, is refused rather than taken for another name.
TEST(CodePage, NarrowNamesMeanOneThingInFilesAndMenus) {
  win32test::DialogRecording recording;
  const std::string dir = win32test::world_folder() + "/narrow names";
  mkdir(dir.c_str(), 0755);
  struct Case {
    std::string name;
    std::string shown;  // UTF-8
    bool valid;
  } cases[] = {
      {"B\xC3\xA4nke \xE2\x80\x93 \xC3\x9C", "B\u00e4nke \u2013 \u00dc", true},
      {"\xF0\x9F\x8E\xB5 bank", "\U0001F3B5 bank", true},
      {"B\xE4nke", "B\uFFFDnke", false},
      {"B\xC3", "B\uFFFD", false},
  };
  for (const Case& c : cases) {
    const std::string temp = dir + "/" + c.name + ".tmp", path = dir + "/" + c.name;
    errno = 0;
    FILE* file = _fsopen(temp.c_str(), "wb", 0);
    EXPECT_EQ(file != nullptr, c.valid) << c.shown;
    if (file) fclose(file);
    SetLastError(0);
    EXPECT_EQ(MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE, c.valid) << c.shown;
    // The host's name is the narrow text's bytes, or nothing was made.
    EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.valid) << c.shown;
    EXPECT_NE(access(temp.c_str(), F_OK), 0) << c.shown;
    if (!c.valid) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
    EXPECT_EQ(_unlink(path.c_str()) == 0, c.valid) << c.shown;
    if (!c.valid) {
      EXPECT_EQ(errno, EILSEQ);
    }

    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, c.name.c_str());
    const auto items = win32test::menu_items(menu);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, c.shown);
    DestroyMenu(menu);
    win32test::set_message_box_responder([](const win32test::MessageBoxRequest&) { return IDOK; });
    MessageBoxA(nullptr, c.name.c_str(), c.name.c_str(), MB_OK);
    win32test::set_message_box_responder(nullptr);
    ASSERT_FALSE(win32test::message_box_requests().empty());
    EXPECT_EQ(win32test::message_box_requests().back().text, c.shown);
    EXPECT_EQ(win32test::message_box_requests().back().title, c.shown);
  }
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
