// Case conversion, search, bounded copies, string helpers and escaping.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "../core/log_capture.h"
#include "nuv/sys/ConvString.h"
#include "nuv/txt/StringEscaper.h"
#include "nuv/txt/fnc.h"
#include "nuv/txt/utf16/fnc.h"
#include "nuv/txt/utf8/fnc.h"

namespace txt = nuv::txt;
namespace utf8 = nuv::txt::utf8;

TEST(TextCase, MapsEachCodePointAlone) {
  struct Case {
    const char* src;
    int max_len;
    const char* upper;
    const char* lower;
  };
  const Case cases[] = {
      {"Stra\xC3\x9F" "e", 100, "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},  // U+00DF stays one character
      {"\xC3\x89t\xC3\xA9", 100, "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},
      {"\xC7\x85", 100, "\xC7\x84", "\xC7\x86"},                          // U+01C5
      {"\xF0\x90\x90\xA8x", 100, "\xF0\x90\x90\x80X", "\xF0\x90\x90\xA8x"},  // Deseret, beyond the first plane
      {"abcdef", 3, "ABC", "abc"},
      {"a\xC3\xA9z", 2, "A\xC3\x89", "a\xC3\xA9"},  // a character that starts below the limit is read whole
      {"", 10, "", ""},
      {"abc", 0, "", ""},
  };
  for (const Case& k : cases) {
    std::string out = "old";
    EXPECT_EQ(utf8::conv_to_upper_case(out, k.src, k.max_len), 0);
    EXPECT_EQ(out, k.upper) << k.src;
    EXPECT_EQ(utf8::conv_to_lower_case(out, k.src, k.max_len), 0);
    EXPECT_EQ(out, k.lower) << k.src;
  }
}

// On undecodable input the conversion keeps what it produced before the bad byte, returns a
// negative code and logs the source byte index. In "AB\xC3(" the lead byte at index 2 is followed
// by '(', which cannot continue it, so "ab" is kept. In "x\xFFy" the byte at index 1 cannot start
// a character, so only "X" is kept, and this fault gives a different code.
TEST(TextCase, StopsAndLogsAtUndecodableText) {
  nuv_test::LogCapture log;
  std::string out;
  EXPECT_EQ(utf8::conv_to_lower_case(out, "AB\xC3(", 100), -3493);
  EXPECT_EQ(out, "ab");
  auto msgs = log.messages();
  // The lower-case call leaves two messages, with the index message second. The next read holds
  // only the upper-case message, so each read of messages() returns what was logged since the
  // previous read.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1], "conv_to_lower_case(): Cannot decode UTF-8 character at source index 2.");
  EXPECT_EQ(utf8::conv_to_upper_case(out, "x\xFFy", 100), -3496);
  EXPECT_EQ(out, "X");
  msgs = log.messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0], "conv_to_upper_case(): Cannot decode UTF-8 character at source index 1.");
}

// find_ci compares one code point against one code point, ignoring case. pos receives the byte
// offset of the match, or -1 when nothing is found or when text or pattern fail to decode. In
// "caf\xC3\xA9 CAF\xC3\x89" the pattern matches at byte 3, where the first two-byte character
// begins.
TEST(TextSearch, FindsCaseInsensitively) {
  struct Case {
    const char* text;
    const char* pattern;
    int ret;
    int pos;
  };
  const Case cases[] = {
      {"Hello World", "WORLD", 0, 6},
      {"Hello World", "o w", 0, 4},
      {"caf\xC3\xA9 CAF\xC3\x89", "\xC3\xA9 c", 0, 3},
      {"\xC3\x9F", "SS", -3498, -1},  // no full case folding
      {"abc", "abcd", -3498, -1},
      {"", "a", -3498, -1},
      {"abc", "", 0, 99},  // empty pattern: position untouched
      {"ab\xC3(", "x", -3493, -1},
      {"abc", "\xC3(", -3493, -1},
  };
  nuv_test::LogCapture log;
  for (const Case& k : cases) {
    // pos starts at 99 so that each case shows whether find_ci writes it. Only the empty pattern
    // leaves it alone.
    int pos = 99;
    EXPECT_EQ(utf8::find_ci(k.text, k.pattern, pos), k.ret) << k.text << " / " << k.pattern;
    EXPECT_EQ(pos, k.pos) << k.text << " / " << k.pattern;
  }
  int pos = 99;
  // In 16-bit units, x is at 0, the emoji's surrogate pair takes 1 and 2, and the space is at 3,
  // so the match begins at 4.
  EXPECT_EQ(txt::utf16::find_ci(u"x\U0001F600 \u00E9T\u00C9", u"\u00C9t\u00E9", pos), 0);
  EXPECT_EQ(pos, 4);  // in 16-bit units
  EXPECT_EQ(txt::utf16::find_ci(u"abc", u"d", pos), -3498);
  EXPECT_EQ(pos, -1);
  // A low surrogate with no high surrogate before it cannot be decoded. The UTF-16 variant then
  // returns a code of its own and still sets pos to -1.
  const std::u16string bad = {u'a', 0xDC00, 0};
  EXPECT_EQ(txt::utf16::find_ci(bad.c_str(), u"b", pos), -3492);
  EXPECT_EQ(pos, -1);
}

// size is the whole destination size, terminator included, and only whole valid characters that
// fit are copied. For "abc" with size 3, one byte goes to the zero, giving "ab". For the euro case
// with size 4, "a" plus its 3 bytes would leave no room for the zero. Filling dest with 'x' first
// shows that a terminator is written for every size above zero.
TEST(TextBounded, CopiesWholeUtf8Characters) {
  struct Case {
    const char* src;
    int size;
    const char* copied;
  };
  // Invalid input ends the copy after the last whole character before it. A lead byte followed by
  // bytes that cannot continue it stops the copy just as a sequence cut by the end of the source
  // does.
  const Case cases[] = {
      {"abc", 10, "abc"},
      {"abc", 3, "ab"},
      {"a\xE2\x82\xAC", 4, "a"},  // the euro sign needs 3 bytes and the terminator
      {"a\xE2\x82\xAC", 5, "a\xE2\x82\xAC"},
      {"ab\xFFz", 10, "ab"},       // stops at a byte that cannot start a character
      {"ab\xE2\x82", 10, "ab"},    // a character cut by the end of the source
      {"ab\xE2\x41\x42", 10, "ab"},
      {"", 1, ""},
  };
  for (const Case& k : cases) {
    char dest[16];
    std::memset(dest, 'x', sizeof(dest));
    txt::copy_utf8_bounded(dest, k.src, k.size);
    EXPECT_STREQ(dest, k.copied) << k.src << " " << k.size;
  }
  // With size 0 not even the terminator fits, so the destination is not touched at all.
  char dest[16] = "keep";
  txt::copy_utf8_bounded(dest, "abc", 0);
  EXPECT_STREQ(dest, "keep");

  char buf[8] = "ab";
  // The size covers the whole buffer. "ab" already uses 2 bytes, leaving 6 - 2 - 1 = 3 for new
  // text. That holds "c" and the two-byte character, while "z" would need a fourth byte.
  txt::append_utf8_bounded(buf, "c\xC3\xA9z", 6);
  EXPECT_STREQ(buf, "abc\xC3\xA9");
  txt::append_utf8_bounded(buf, "q", 5);  // the text is not shorter than the size
  EXPECT_STREQ(buf, "abc\xC3\xA9");
}

// truncate_utf8 returns whether it cut anything, and max_len counts the terminator like a buffer
// size, so "abc" fits in 4 but becomes "ab" with 3. Invalid UTF-8 is cut at its first bad
// character even under a large limit. max_len 0 leaves the text whole and reports no cut, and 1
// leaves room only for the terminator.
TEST(TextBounded, TruncatesAfterWholeCharacters) {
  struct Case {
    const char* text;
    int max_len;
    bool cut;
    const char* result;
  };
  const Case cases[] = {
      {"abc", 4, false, "abc"},
      {"abc", 3, true, "ab"},
      {"a\xE2\x82\xAC", 4, true, "a"},
      {"a\xE2\x82\xAC", 5, false, "a\xE2\x82\xAC"},
      {"ab\xC3(cd", 100, true, "ab"},
      {"abc", 0, false, "abc"},
      {"abc", 1, true, ""},
  };
  nuv_test::LogCapture log;
  for (const Case& k : cases) {
    // Every case runs on a char buffer and on a std::string, so both overloads must agree on
    // result and flag.
    char buf[16];
    std::strcpy(buf, k.text);
    EXPECT_EQ(txt::truncate_utf8(buf, k.max_len), k.cut) << k.text << " " << k.max_len;
    EXPECT_STREQ(buf, k.result);
    std::string s = k.text;
    EXPECT_EQ(txt::truncate_utf8(s, k.max_len), k.cut);
    EXPECT_EQ(s, k.result);
  }
}

// copy_bounded takes a character count that excludes the terminator and returns true when the
// source was longer than the count. "abc" with 3 is copied whole and returns false, while "abcdef"
// with 4 becomes "abcd" and returns true. The char16_t overload behaves the same.
TEST(TextBounded, CopyAndAppendCharacters) {
  char dest[8];
  EXPECT_FALSE(txt::copy_bounded(dest, "abc", 3));
  EXPECT_STREQ(dest, "abc");
  EXPECT_TRUE(txt::copy_bounded(dest, "abcdef", 4));
  EXPECT_STREQ(dest, "abcd");
  char16_t wdest[4];
  EXPECT_TRUE(txt::copy_bounded(wdest, u"xyz", 2));
  EXPECT_EQ(std::u16string(wdest), u"xy");

  char buf[16] = "ab";
  // count is the number of characters that may still be appended and goes down by as many as are
  // appended. Here 4 - 2 leaves 2.
  int count = 4;
  EXPECT_FALSE(txt::append_bounded(buf, "cd", count));
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(count, 2);
  // The text in the buffer is now longer than the count: nothing is
  // appended, and the answer tells whether there was anything to append.
  EXPECT_TRUE(txt::append_bounded(buf, "efg", count));
  EXPECT_FALSE(txt::append_bounded(buf, "", count));
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(count, 2);

  char buf2[16] = "a";
  count = 5;
  // The append is cut to the five characters count allowed, returning true, and count drops from 5
  // to 0.
  EXPECT_TRUE(txt::append_bounded(buf2, "bcdefgh", count));
  EXPECT_STREQ(buf2, "abcdef");
  EXPECT_EQ(count, 0);
}

// An empty prefix always matches, and a prefix longer than the text never does, in both the
// pointer and the std::string overloads.
TEST(TextHelpers, StartsWithRepeatAndReplace) {
  EXPECT_TRUE(txt::starts_with("abc", "ab"));
  EXPECT_TRUE(txt::starts_with("abc", ""));
  EXPECT_FALSE(txt::starts_with("ab", "abc"));
  EXPECT_TRUE(txt::starts_with(std::string("path/x"), std::string("path/")));
  EXPECT_FALSE(txt::starts_with(std::string("pat"), std::string("path")));

  std::string s;
  // Both helpers replace the string's content rather than appending to it, so a count of 0 or an
  // empty pattern leaves it empty.
  txt::make_repeated_char(s, '-', 5);
  EXPECT_EQ(s, "-----");
  txt::make_repeated_char(s, '-', 0);
  EXPECT_EQ(s, "");
  // The result has exactly the requested length, with the last repetition cut: 7 with "abc" gives
  // two copies and one 'a'.
  txt::make_repeated_pattern(s, "abc", 7);
  EXPECT_EQ(s, "abcabca");
  txt::make_repeated_pattern(s, "", 7);
  EXPECT_EQ(s, "");

  // replace_all returns the number of replacements made, and max_count 0 means no limit. start is
  // the byte where the scan begins. Going forward, the scan continues after each inserted
  // replacement. Going backwards, it moves from start toward the front. An empty search replaces
  // nothing.
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    size_t start;
    bool backwards;
    int max_count;
    const char* result;
    int count;
  };
  // Traces: "a/b/c/d" forward from 2 skips the '/' at 1 and replaces those at 3 and 5. "xx.xx.xx"
  // backwards from 5 finds "xx" at 3 and then at 0, leaving the one at 6. "a.b.c" backwards with a
  // limit of 1 drops only the '.' at 3.
  const Case cases[] = {
      {"a/b/c", "/", "\\", 0, false, 0, "a\\b\\c", 2},
      {"a/b/c", "x", "y", 0, false, 0, "a/b/c", 0},
      {"a/b/c", "", "y", 0, false, 0, "a/b/c", 0},
      {"aaa", "a", "aa", 0, false, 0, "aaaaaa", 3},  // continues behind each replacement
      {"a/b/c/d", "/", "-", 2, false, 2, "a/b-c-d", 2},
      {"a/b/c/d", "/", "-", 0, false, 1, "a-b/c/d", 1},
      {"a/b/c", "/", "//", std::string::npos, true, 0, "a//b//c", 2},  // never finds its own replacement
      {"xx.xx.xx", "xx", "xxx", 5, true, 0, "xxx.xxx.xx", 2},
      {"a.b.c", ".", "", std::string::npos, true, 1, "a.bc", 1},
  };
  for (const Case& k : cases) {
    std::string t = k.text;
    EXPECT_EQ(txt::replace_all(t, k.search, k.replacement, k.start, k.backwards, k.max_count), k.count) << k.text;
    EXPECT_EQ(t, k.result) << k.text;
  }
}

// Bytes from 32 to 126 pass through unchanged, except the escape character, which is doubled.
// Newline, tab and carriage return get short forms, and every other byte becomes \x with two
// upper-case hex digits. escape and unescape replace the output's content, and each case must come
// back unchanged.
TEST(StringEscaper, EscapesAndUnescapes) {
  const txt::StringEscaper<char, 32, 126> esc;
  struct Case {
    std::string raw;
    std::string escaped;
  };
  const Case cases[] = {
      {"\\", "\\\\"},
      {"\n", "\\n"},
      {"\t\r", "\\t\\r"},
      {"\x7F", "\\x7F"},
      {"\xE9", "\\xE9"},
      {"a", "a"},
      {std::string("\0", 1), "\\x00"},
      {"C:\\Program Files\\x", "C:\\\\Program Files\\\\x"},
      {"", ""},
  };
  for (const Case& k : cases) {
    std::string out = "old";
    esc.escape(out, k.raw);
    EXPECT_EQ(out, k.escaped);
    std::string back = "old";
    EXPECT_EQ(esc.unescape(back, out), 0);
    EXPECT_EQ(back, k.raw);
  }
  // Every byte comes back.
  std::string all;
  // All 256 byte values, the zero byte included, must escape to printable characters only and
  // unescape back exactly.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string escaped;
  esc.escape(escaped, all);
  for (char c : escaped) EXPECT_TRUE(c >= 32 && c <= 126);
  std::string back;
  EXPECT_EQ(esc.unescape(back, escaped), 0);
  EXPECT_EQ(back, all);

  // unescape accepts lower-case hex digits. A sequence cut by the end of the input gives one code,
  // and an unknown escape or a non-hex digit gives another. In both cases the output keeps what
  // was decoded before the fault.
  struct Bad {
    std::string escaped;
    int ret;
    std::string decoded;
  };
  const Bad bad[] = {
      {"\\x7f", 0, "\x7F"},
      {"abc\\", -3483, "abc"},
      {"\\x", -3483, ""},
      {"a\\x4", -3483, "a"},
      {"\\q", -3484, ""},
      {"z\\xZ1", -3484, "z"},
      {"\\x1Z", -3484, ""},
  };
  for (const Bad& k : bad) {
    std::string out = "old";
    EXPECT_EQ(esc.unescape(out, k.escaped), k.ret) << k.escaped;
    EXPECT_EQ(out, k.decoded) << k.escaped;
  }

  // An extra set and another escape character.
  const txt::StringEscaper<char, 32, 126> esc2("=;", '%');
  // The constructor's set forces '=' and ';' to be escaped although they are printable, and '%'
  // takes the backslash's role. So '=' becomes %x3D, ';' becomes %x3B, '%' doubles, and the
  // backslash passes as an ordinary character.
  std::string out;
  esc2.escape(out, "a=b;c%\\");
  EXPECT_EQ(out, "a%x3Db%x3Bc%%\\");
  std::string back2;
  EXPECT_EQ(esc2.unescape(back2, out), 0);
  EXPECT_EQ(back2, "a=b;c%\\");
}

TEST(CodePage, Every1252ByteRoundTripsThroughUtf8AndTheAnsiCodePageIsUtf8) {
  // Stored texts name code page 1252 by its number: every byte of it has its
  // character and comes back.
  for (int b = 1; b < 256; ++b) {
    // The loop starts at 1 because a zero byte would end the text and leave nothing to convert.
    const char ansi[2] = {static_cast<char>(b), 0};
    std::string utf;
    ASSERT_EQ(nuv::sys::ConvString_conv_multipurpose(utf, ansi, CP_UTF8, 1252, nullptr), 0) << b;
    EXPECT_EQ(utf8::check_string(utf), 0) << b;
    std::string back;
    // used starts at -1 so the check shows the call writes it; 0 is expected for every byte.
    int used = -1;
    ASSERT_EQ(nuv::sys::ConvString_conv_multipurpose(back, utf.c_str(), 1252, CP_UTF8, &used), 0) << b;
    EXPECT_EQ(back, ansi) << b;
    EXPECT_EQ(used, 0) << b;
  }
  // The native (ANSI) code page is UTF-8: a character of each encoded
  // length passes both ways unchanged, the euro sign and a CJK character
  // alike; a byte that is no UTF-8 reads as U+FFFD.
  for (const char* text : {"a", "\xC3\xA4", "\xE2\x82\xAC", "x\xE6\x97\xA5", "\xF0\x9F\x8E\xB9"}) {
    std::string native;
    ASSERT_EQ(nuv::sys::ConvString_conv_utf8_to_native(native, text, false), 0) << text;
    EXPECT_EQ(native, text);
    std::string back;
    ASSERT_EQ(nuv::sys::ConvString_conv_native_to_utf8(back, native.c_str()), 0) << text;
    EXPECT_EQ(back, text);
  }
  std::string out;
  // The conversion still returns 0: a bad byte is replaced, not reported as an error.
  EXPECT_EQ(nuv::sys::ConvString_conv_native_to_utf8(out, "\x80"), 0);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
}
