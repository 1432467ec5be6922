// Text analysis of a Scripture: break marks, directions, runs and grapheme
// clusters, with the Unicode 5.1 grapheme break test as the cluster oracle.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "font_fixture.h"

using namespace nuv::ulix;
using namespace fonts_test;

namespace {

std::vector<int> marks(const Scripture& s) {
  std::vector<int> out;
  for (int i = 0; i < s.get_length(); ++i) out.push_back(s.get_break_at(i));
  return out;
}

std::vector<int> directions(const Scripture& s) {
  std::vector<int> out;
  for (int i = 0; i < s.get_length(); ++i) out.push_back(s.get_direction_at(i));
  return out;
}

}  // namespace

TEST_F(FontTest, BreakMarks) {
  Font* f = font(DEJAVU, 12);
  struct Case {
    const char32_t* text;
    std::vector<int> marks;
  } cases[] = {
      {U"ab cd", {1, 1, 0, 1, 2}},
      {U"ab\n", {1, 1, 2}},
      {U"a\nb", {1, 2, 2}},
      {U"a\r\nb", {1, 1, 2, 2}},
      {U"a\u2029b", {1, 2, 2}},   // paragraph separator: a mandatory break
      {U"a  b", {1, 1, 0, 2}},    // no break before a space
      {U"x", {2}},
      {U"", {}},
  };
  for (const Case& c : cases) {
    Scripture s = make_text(f, c.text);
    EXPECT_EQ(marks(s), c.marks) << int(s.get_length());
  }
  Scripture s = make_text(f, U"ab cd\nef");
  EXPECT_EQ(s.get_next_break(0), 3);
  EXPECT_EQ(s.get_next_break(3), 6);
  EXPECT_EQ(s.get_next_mandatory_break(0), 6);
  EXPECT_EQ(s.get_next_mandatory_break(6), 8);
  EXPECT_EQ(s.get_run_end(0), 6);  // a mandatory break ends a run
  EXPECT_EQ(s.get_run_end(6), 8);
}

TEST_F(FontTest, Directions) {
  Font* f = font(DEJAVU, 12);
  struct Case {
    const char32_t* text;
    std::vector<int> dirs;
  } cases[] = {
      // Arabic between Latin words: the spaces beside it take the base.
      {U"ab \u0628\u064A\u062A cd", {0, 0, 0, 1, 1, 1, 0, 0, 0}},
      // A space between two Arabic letters is right to left.
      {U"ab \u0628 \u062A", {0, 0, 0, 1, 1, 1}},
      // Digits inside right-to-left text stay left to right.
      {U"\u0628 12 \u062A", {1, 1, 0, 0, 1, 1}},
      // A comma takes its predecessor's direction, a mark too.
      {U"\u0628,a\u0301", {1, 1, 0, 0}},
      // Right-to-left base from the first strong letter, renewed after a tab.
      {U". \u0628\ta .", {1, 1, 1, 1, 0, 0, 0}},
      {U"...", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Scripture s = make_text(f, c.text);
    EXPECT_EQ(directions(s), c.dirs) << s.to_utf8();
  }
  Scripture s = make_text(f, U"ab \u0628\u064A\u062A cd");
  EXPECT_EQ(s.get_direction_run_end(0), 3);
  EXPECT_EQ(s.get_run_end(3), 6);

  // The same text analysed after other edits gets the same directions.
  Scripture t = make_text(f, U"\u0628\u0628\u0628\u0628\u0628\u0628");
  t.erase(0, 6);
  t.insert(0, U"ab \u0628 \u062A");
  t.end_edit();
  EXPECT_EQ(directions(t), (std::vector<int>{0, 0, 0, 1, 1, 1}));
}

TEST_F(FontTest, ClustersFollowTheGraphemeBreakTest) {
  Font* f = font(DEJAVU, 12);
  Scripture accent = make_text(f, U"e\u0301x");
  EXPECT_EQ(accent.get_next_cluster(0), 2);
  EXPECT_EQ(accent.get_prev_cluster(2), 0);
  EXPECT_EQ(accent.get_next_cluster(3), 3);
  EXPECT_EQ(accent.get_prev_cluster(0), 0);

  std::ifstream in(UCD_AUX_DIR "/GraphemeBreakTest.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::u32string text;
    std::vector<int> bounds;
    std::string w;
    while (words >> w) {
      if (w == "\xC3\xB7") {  // ÷
        bounds.push_back(int(text.size()));
      } else if (w != "\xC3\x97") {  // ×
        text.push_back(char32_t(std::stoul(w, nullptr, 16)));
      }
    }
    if (text.empty()) continue;
    ++cases;
    Scripture s = make_text(f, text);
    std::vector<int> forward{0};
    for (int i = 0; i < s.get_length();) forward.push_back(i = s.get_next_cluster(i));
    EXPECT_EQ(forward, bounds) << line;
    std::vector<int> backward{s.get_length()};
    for (int i = s.get_length(); i > 0;) backward.insert(backward.begin(), i = s.get_prev_cluster(i));
    EXPECT_EQ(backward, bounds) << line;
  }
  EXPECT_GT(cases, 250);
}
