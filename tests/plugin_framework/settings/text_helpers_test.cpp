// The plug-in's text and path functions, case by case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basic/fnc.h"
#include "sys/fnc.h"

namespace {

TEST(PathFunctions, SplitLikeTheRuntime) {
  struct Case {
    const char* path;
    const char* directory;
    const char* file_name;
  };
  // Either separator splits the path. A bare drive colon also ends the directory, as in "C:name".
  // A trailing separator gives an empty file name, and the root "C:\" gives the directory "C:".
  const Case cases[] = {
      {"C:\\Banks\\x.pbk", "C:\\Banks", "x.pbk"},
      {"C:\\Banks\\", "C:\\Banks", ""},
      {"C:\\", "C:", ""},
      {"C:\\x.pbk", "C:", "x.pbk"},
      {"x.pbk", "", "x.pbk"},
      {"C:\\Banks\\my.bank.pbk", "C:\\Banks", "my.bank.pbk"},
      {"C:/a/b\\c.txt", "C:/a/b", "c.txt"},
      {"C:name", "C:", "name"},
      {"/home/u/set.cfg.txt", "/home/u", "set.cfg.txt"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::extract_directory(c.path), c.directory) << c.path;
    EXPECT_EQ(sys::extract_file_name(c.path), c.file_name) << c.path;
  }
}

// A part of 255 characters is kept, but a file name of 256 characters or more gives an empty
// result. With "x." in front the name is 258 characters long, so it is refused too.
TEST(PathFunctions, PartsOf256CharactersComeBackEmpty) {
  const std::string name255(255, 'n');
  const std::string name256(256, 'n');
  EXPECT_EQ(sys::extract_file_name("C:\\d\\" + name255), name255);
  EXPECT_EQ(sys::extract_file_name("C:\\d\\" + name256), "");
  EXPECT_EQ(sys::extract_file_name("C:\\d\\x." + name256), "");
  // A long directory does not matter to the file name, nor a long name to the directory.
  EXPECT_EQ(sys::extract_file_name("C:\\" + name256 + "\\x.pbk"), "x.pbk");
  EXPECT_EQ(sys::extract_directory("C:\\d\\" + name256), "C:\\d");
  // A directory part of 300 characters makes the directory result empty.
  EXPECT_EQ(sys::extract_directory("C:\\" + std::string(300, 'd') + "\\x"), "");
}

TEST(PathFunctions, EscapedPaths) {
  // Escaping turns both kinds of separator into "^/" and each '^' into "^^". Unescaping restores
  // '/' and '^' and drops any other pair and a final lone '^'.
  EXPECT_EQ(sys::escape_path("C:\\a^b/c"), "C:^/a^^b^/c");
  EXPECT_EQ(sys::unescape_path("C:^/a^^b^/c"), "C:/a^b/c");
  EXPECT_EQ(sys::unescape_path("a^xb^"), "ab");  // a pair of another kind and a lone '^' give nothing
  // The escaped extractors split only at "^/", and the parts they return keep their escapes.
  EXPECT_EQ(sys::extract_escaped_file_name("C:^/Banks^/m^^y.pbk"), "m^^y.pbk");
  EXPECT_EQ(sys::extract_escaped_directory("C:^/Banks^/my.pbk"), "C:^/Banks");
  EXPECT_TRUE(sys::is_escaped_separator("^/x"));
  // The leading "^^" is an escaped caret, so the '/' that follows is not part of an escaped
  // separator.
  EXPECT_FALSE(sys::is_escaped_separator("^^/"));
  EXPECT_TRUE(sys::is_path_separator('\\'));
  EXPECT_TRUE(sys::is_path_separator('/'));
  EXPECT_FALSE(sys::is_path_separator(':'));
}

TEST(PathFunctions, SamePath) {
  // Letter case and the kind of separator are ignored. A trailing separator still makes two paths
  // different.
  EXPECT_TRUE(sys::is_same_path("C:\\A/b", "c:/a\\B"));
  EXPECT_FALSE(sys::is_same_path("C:\\A", "C:\\A\\"));
  EXPECT_TRUE(sys::is_same_path("", ""));
  EXPECT_FALSE(sys::is_same_path("C:\\A", "C:\\B"));
  EXPECT_TRUE(sys::is_same_escaped_path("C:^/Abc", "c:^/aBC"));
  EXPECT_FALSE(sys::is_same_escaped_path("C:^/A", "C:^/A^/"));
}

// copy_str_bounded copies at most size - 1 characters and then terminates. A size of 1 gives an
// empty string, and a size of 0 writes nothing.
TEST(TextFunctions, BoundedCopies) {
  char dest[8];
  std::memset(dest, 'z', sizeof(dest));
  basic::copy_str_bounded(dest, "abcdef", 4);
  EXPECT_STREQ(dest, "abc");
  basic::copy_str_bounded(dest, "abcdef", 1);
  EXPECT_STREQ(dest, "");
  std::strcpy(dest, "keep");
  basic::copy_str_bounded(dest, "abcdef", 0);
  EXPECT_STREQ(dest, "keep");
  // Copying "ab" with size 8 writes the source and its terminator, then a zero in dest[7]. The
  // bytes in between are left untouched.
  basic::copy_str_bounded(dest, "ab", 8);
  EXPECT_STREQ(dest, "ab");
  EXPECT_EQ(dest[5], 'z') << "nothing written past the source's terminator but the last byte";
  EXPECT_EQ(dest[7], '\0');

  char buffer[8] = "abc";
  // append_str_bounded fills up to size - 1 characters in total, so only "defg" fits after "abc"
  // in 8 bytes.
  basic::append_str_bounded(buffer, "defghij", 8);
  EXPECT_STREQ(buffer, "abcdefg");
  basic::append_str_bounded(buffer, "x", 8);  // no room left
  EXPECT_STREQ(buffer, "abcdefg");
  char small[6] = "ab";
  basic::append_str_bounded(small, "c", 6);
  EXPECT_STREQ(small, "abc");

  char line[16] = "";
  char* cursor = line;
  int room = sizeof(line);
  // advance_cursor moves the cursor past what was copied and lowers room by that length: 16 - 5 =
  // 11. It returns false while room is left.
  basic::copy_str_bounded(cursor, "12345", room);
  EXPECT_FALSE(basic::advance_cursor(cursor, room));
  EXPECT_EQ(room, 11);
  // With 11 bytes of room, 10 characters fit and room drops to 1.
  basic::copy_str_bounded(cursor, "abcdefghijklmnop", room);
  EXPECT_FALSE(basic::advance_cursor(cursor, room));
  EXPECT_EQ(room, 1);
  EXPECT_STREQ(line, "12345abcdefghij");
  char piece[] = "abc";
  char* at = piece;
  int left = 2;
  // Advancing past "abc" with only 2 left drives left to 2 - 3 = -1, and the function returns
  // true.
  EXPECT_TRUE(basic::advance_cursor(at, left));
  EXPECT_EQ(left, -1);
}

TEST(TextFunctions, CaseIgnoredOverLettersOnly) {
  struct Case {
    const char* needle;
    const char* text;
    int position;
  };
  // find_nocase gives the needle's first position in the text, or -1 if it is absent or longer
  // than the text. An empty needle is found at 0. Bytes outside A to Z are compared exactly.
  const Case cases[] = {
      {"CC_", "cc_7", 0}, {"nrpn_", "rpn_3", -1}, {"rpn_", "nrpn_3", 1}, {"", "abc", 0},  {"", "", 0},
      {"a", "", -1},      {"B", "aab", 2},        {"abcd", "abc", -1},   {"\xE9", "\xC9", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(basic::find_nocase(c.needle, c.text), c.position) << c.needle;

  EXPECT_TRUE(basic::is_equal_nocase("Effect", "eFFECT"));
  EXPECT_FALSE(basic::is_equal_nocase("Effect", "Effects"));
  EXPECT_FALSE(basic::is_equal_nocase("\xE9t\xE9", "\xC9T\xC9"));  // only A to Z fold
  EXPECT_TRUE(basic::is_equal_nocase("", ""));

  // The case converters change only ASCII letters, and digits, punctuation and other bytes pass
  // through. The std::string overload converts in place as well.
  char text[] = "Ab1\xE9-z";
  basic::to_upper_in_place(text);
  EXPECT_STREQ(text, "AB1\xE9-Z");
  basic::to_lower_in_place(text);
  EXPECT_STREQ(text, "ab1\xE9-z");
  EXPECT_EQ(basic::to_upper_copy("mIx\xC9"), "MIX\xC9");
  EXPECT_EQ(basic::to_lower_copy("mIx\xC9"), "mix\xC9");
  std::string s = "Qzvk";
  basic::to_upper_in_place(s);
  EXPECT_EQ(s, "QZVK");
}

TEST(TextFunctions, Wildcards) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  };
  const Case cases[] = {
      {"abc", "abc.*", true},        {"abc", "abc.", true},          {"abc", "abc*", false},
      {"abc", "abd.*", false},       {"X1.TXT", "x?.txt", true},     {"readme", "*.*", true},
      {"readme.txt", "*.doc,*.txt", true}, {"readme.txt", "*.txt,*.doc", true}, {"a.b.txt", "*.txt", false},
      {"bank.pbk", "*.pbk", true},   {"bank.PBK", "*.pbk", true},    {"bank.pbk", "*.cfg.txt", false},
      {"x.cfg.txt", "*.cfg.txt", true}, {"", "", true},              {"a", "", false},
      {"ab", "*??", true},           {"a", "*??", false},            {"abcd", "*??d", true},
      {"ad", "*??d", false},        {"anything", "*", true},        {"a", "?", true},
      {"", "?", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(basic::match_wildcards(c.name, c.patterns), c.match) << c.name << " ~ " << c.patterns;
  }
}

TEST(TextFunctions, Tokenising) {
  struct Case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  };
  // Quotes group a token and also split it from adjacent text. A quote left open runs to the end
  // of the text. An empty pair of quotes gives one empty token.
  const Case cases[] = {
      {"a b \"c d\"", " ", {"a", "b", "c d"}},
      {"x \"y z\"", " ", {"x", "y z"}},
      {"\"\"", " ", {""}},
      {"", " ", {}},
      {"   ", " ", {}},
      {"ab\"cd\"ef", " ", {"ab", "cd", "ef"}},
      {"\"open to the end", " ", {"open to the end"}},
      {"a\tb\nc", " \t\n", {"a", "b", "c"}},
      {"\" \"", " ", {" "}},
  };
  for (const Case& c : cases) {
    // Tokens are appended after the existing "kept" entry. The return value counts only the tokens
    // added.
    std::vector<std::string> list{"kept"};
    const int count = basic::split_tokens(list, c.text, c.delimiters);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
    EXPECT_EQ(count, static_cast<int>(c.tokens.size())) << c.text;
    EXPECT_EQ(list, expected) << c.text;
  }
}

TEST(TextFunctions, ShortenWithEllipsis) {
  struct Case {
    std::string text;
    int maximum;
    std::string expected;
  };
  // Middle directories give way to "..." while the drive and the trailing parts stay. At 20
  // characters this gives 2 + 1 + 3 + 1 + 4 + 1 + 8 = 20. Where even that form does not fit, as at
  // 5, the text is cut. Without separators the ellipsis goes mid-text: 3 + 3 + 4 = 10.
  const Case cases[] = {
      {"C:\\Program\\Vendor\\Tool\\file.txt", 20, "C:\\...\\Tool\\file.txt"},
      {"C:\\Program\\Vendor\\Tool\\file.txt", 31, "C:\\Program\\Vendor\\Tool\\file.txt"},
      {"C:\\Program\\Vendor\\Tool\\file.txt", 28, "C:\\Program\\...\\Tool\\file.txt"},
      {"C:\\Program\\Vendor\\Tool\\file.txt", 5, "C:\\Pr"},
      {"abcdefghijklmnop", 10, "abc...mnop"},
      {"C:\\averyveryverylongfolder\\x", 12, "C:\\...\\x"},
  };
  for (const Case& c : cases) {
    const std::string result = basic::shorten_with_ellipsis(c.text, c.maximum, "\\");
    EXPECT_EQ(result, c.expected) << c.text << " / " << c.maximum;
    EXPECT_LE(static_cast<int>(result.size()), c.maximum);
  }
}

TEST(TextFunctions, RepeatTrimAndNumbers) {
  EXPECT_EQ(basic::make_repeated_char('-', 0), "");
  EXPECT_EQ(basic::make_repeated_char(' ', 7), "       ");
  EXPECT_EQ(basic::make_repeated_char('x', 1000), std::string(1000, 'x'));
  // The pattern is repeated and then cut to the requested length, so "ab" at 5 gives "ababa". An
  // empty pattern gives an empty result.
  EXPECT_EQ(basic::make_repeated_pattern("ab", 5), "ababa");
  EXPECT_EQ(basic::make_repeated_pattern(std::string("abc"), 2), "ab");
  EXPECT_EQ(basic::make_repeated_pattern("abc", 0), "");
  EXPECT_EQ(basic::make_repeated_pattern("", 4), "");

  std::string text = "  \t x y \t ";
  // trim removes characters in the set from both ends only. An empty set leaves the text
  // unchanged.
  basic::trim(text, " \t");
  EXPECT_EQ(text, "x y");
  text = "   ";
  basic::trim(text, " ");
  EXPECT_EQ(text, "");
  text = " a ";
  basic::trim(text, "");
  EXPECT_EQ(text, " a ");

  EXPECT_TRUE(basic::contains_char(',', " \t,"));
  EXPECT_FALSE(basic::contains_char('x', " \t,"));
  // The terminator of the set is not counted as one of its characters.
  EXPECT_FALSE(basic::contains_char('\0', " \t,"));

  EXPECT_EQ(basic::max_float(1.f, 2.f), 2.f);
  EXPECT_EQ(basic::min_float(1.f, 2.f), 1.f);
  // A difference of 1e-10 passes the default tolerance while 1e-8 fails. A third argument widens
  // the tolerance, and 100 and 101 pass at 0.01.
  EXPECT_TRUE(basic::is_almost_equal(1.0, 1.0 + 1e-10));
  EXPECT_FALSE(basic::is_almost_equal(1.0, 1.0 + 1e-8));
  EXPECT_TRUE(basic::is_almost_equal(100.0, 101.0, 0.01));

  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // digits caps the length of the text, sign included. 12345 with 3 gives "123", and 0 gives an
  // empty string.
  const Case cases[] = {
      {3.14159, 5, "3.141"}, {123.4, 5, "123.4"}, {1234.5, 5, "1235"}, {-50.25, 5, "-50.2"},
      {-150, 5, "-150"},     {12345, 3, "123"},   {0.5, 3, "0.5"},       {7, 0, ""},
      {1073741823.0, 10, "1073741823"}, {0.001234, 10, "0.001234"},
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, 'z', sizeof(out));
    basic::format_number(out, c.value, c.digits);
    EXPECT_STREQ(out, c.text) << c.value << " / " << c.digits;
  }

  int year = 0, month = 0, day = 0;
  // The month comes back zero-based and the day one less than written. The month name is read
  // without regard to case.
  basic::parse_build_date(year, month, day, "Apr 16 2012");
  EXPECT_EQ(year, 2012);
  EXPECT_EQ(month, 3);
  EXPECT_EQ(day, 15);
  basic::parse_build_date(year, month, day, "dec  1 1999");
  EXPECT_EQ(year, 1999);
  EXPECT_EQ(month, 11);
  EXPECT_EQ(day, 0);
  // An unknown month name sets the month to -1.
  basic::parse_build_date(year, month, day, "Foo");
  EXPECT_EQ(month, -1);
}

}  // namespace
