// Line layout: breaking, trailing separators and lines, caret geometry and
// hit testing, and the label and area strings built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "font_fixture.h"
#include "nuv/ulix/AreaString.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/ulix/Typesetter.h"

using namespace nuv::ulix;
using namespace fonts_test;

namespace {

float advance_of(Font* f, const std::u32string& text) {
  float w = 0;
  for (char32_t c : text) w += f->get_advance(f->get_glyph_index(c));
  return w;
}

}  // namespace

TEST_F(FontTest, LineBreaking) {
  Font* f = font(COUSINE, 10);  // fixed pitch, no kerning: widths are counts
  const float cw = f->get_advance(f->get_glyph_index('a'));
  ASSERT_GT(cw, 0);
  const float height = f->get_ascent() + f->get_descent();
  struct Case {
    const char32_t* text;
    int start;
    float max_width;
    int end;
    float width;
    float height;
  } cases[] = {
      {U"", 0, 100, 0, 0, 0},
      {U"abc def", 0, 100 * cw, 7, 7 * cw, height},
      // The separator after "abc" does not count against the width.
      {U"abc def", 0, 3 * cw, 4, 3 * cw, height},
      {U"abc def", 0, 3.5f * cw, 4, 3 * cw, height},
      {U"abc def", 4, 3 * cw, 7, 3 * cw, height},
      // A word wider than the line stands alone on it.
      {U"abcdefgh ij", 0, 2 * cw, 9, 8 * cw, height},
      // Trailing separators before the next word are never measured.
      {U"ab     cd", 0, 3 * cw, 7, 2 * cw, height},
      // A mandatory break ends the line whatever the width.
      {U"ab\ncd", 0, 100 * cw, 3, 3 * cw, height},
  };
  for (const Case& c : cases) {
    Scripture s = make_text(f, c.text);
    Typesetter ts(&s);
    int end = -1;
    float h = -1;
    const float w = ts.find_line_break(c.start, c.max_width, end, h);
    EXPECT_EQ(end, c.end) << s.to_utf8() << " from " << c.start;
    EXPECT_NEAR(w, c.width, 1e-3f) << s.to_utf8();
    EXPECT_NEAR(h, c.height, 1e-3f) << s.to_utf8();
  }
  // Between clusters: the accent stays with its letter.
  Scripture s = make_text(f, U"abe\u0301cd");
  Typesetter ts(&s);
  int end = 0;
  float h = 0;
  ts.find_char_break(0, 2.5f * cw, end, h);
  EXPECT_EQ(end, 2);
  ts.find_char_break(2, 1.5f * cw, end, h);
  EXPECT_EQ(end, 4);
}

TEST_F(FontTest, LinesCaretsAndHits) {
  Font* f = font(COUSINE, 10);
  const float cw = f->get_advance(f->get_glyph_index('a'));
  const float asc = f->get_ascent();
  // A line never takes a negative gap.
  const float line_height = f->get_ascent() + f->get_descent() + std::max(0.0f, f->get_line_gap());

  // Empty text: no runs, no lines, the caret at the origin on the default
  // font's baseline, every hit 0.
  Scripture empty = make_text(f, U"");
  Typesetter none(&empty);
  EXPECT_TRUE(none.get_runs().empty());
  EXPECT_TRUE(none.get_lines().empty());
  EXPECT_EQ(none.get_caret_position(0, 5, 7), nuv::wexa::Point(5, 7 + asc));
  EXPECT_EQ(none.find_char_at_position(30, 30), 0);

  // A final line feed adds a trailing empty line, and the caret after it
  // stands there.
  Scripture s = make_text(f, U"ab cd\n");
  Typesetter ts(&s);
  ts.add_line(0, 6);
  ASSERT_EQ(ts.get_lines().size(), 2u);
  EXPECT_EQ(ts.get_lines()[1].trailing, 1);
  EXPECT_EQ(ts.get_lines()[1].char_start, 6);
  struct Caret {
    int index;
    float x;
    float y;
  } carets[] = {{0, 0, asc}, {2, 2 * cw, asc}, {5, 5 * cw, asc}, {6, 0, line_height + asc}};
  for (const Caret& c : carets) {
    const nuv::wexa::Point p = ts.get_caret_position(c.index, 10, 20);
    EXPECT_NEAR(p.x, 10 + c.x, 1e-3f) << c.index;
    EXPECT_NEAR(p.y, 20 + c.y, 1e-3f) << c.index;
  }
  struct Hit {
    float x;
    float y;
    int index;
  } hits[] = {
      {-5, 0, 0},       {0.4f * cw, 0, 0}, {0.6f * cw, 0, 1}, {1.2f * cw, asc, 1},
      {100 * cw, 0, 5},                                            // beyond the line: its last index
      {0, -50, 0},                                                 // above the first line
      {3 * cw, line_height + 2, 6}, {3 * cw, 500, 6},              // the trailing line
  };
  for (const Hit& h : hits) EXPECT_EQ(ts.find_char_at_position(h.x, h.y), h.index) << h.x << "," << h.y;

  // Right to left: the first character's glyph is rightmost, and its right
  // half gives the index before it.
  Font* d = font(DEJAVU, 16);
  Scripture rtl = make_text(d, U"\u0628\u0646\u062A");
  Typesetter rt(&rtl);
  const Typesetter::Line& line = rt.add_line(0, 3);
  const Glyph& first = rt.get_glyphs()[rt.get_glyph_index_of(0)];
  EXPECT_EQ(rt.get_glyph_index_of(0), 2);
  EXPECT_NEAR(first.x + first.advance, line.width, 1e-3f);
  EXPECT_EQ(rt.find_char_at_position(first.x + first.advance * 0.75f, 0), 0);
  EXPECT_EQ(rt.find_char_at_position(first.x + first.advance * 0.25f, 0), 1);
}

TEST_F(FontTest, LabelStrings) {
  Font* f = font(COUSINE, 12);
  const float cw = f->get_advance(f->get_glyph_index('a'));
  LabelString two_lines(f, U"a\nb", Color(1.0f, 0.0f, 0.0f, 0.0f));
  const nuv::wexa::Rect box = two_lines.get_bounding_box();
  EXPECT_EQ(box, nuv::wexa::Rect(0, -f->get_ascent(), advance_of(f, U"a\n"), f->get_ascent() + f->get_descent()));
  ASSERT_EQ(two_lines.use_typesetter().get_lines().size(), 1u);
  EXPECT_EQ(two_lines.use_typesetter().get_lines()[0].char_end, 2);

  LabelString empty(f, U"", Color(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(empty.get_bounding_box().is_zero());
  EXPECT_TRUE(empty.get_ink_box().is_zero());

  LabelString named("Cousine", 12, std::string("abc"), Color(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(named.get_bounding_box().w, 3 * cw, 1e-3f);
  const nuv::wexa::Rect ink = named.get_ink_box();
  EXPECT_GT(ink.w, 0);
  EXPECT_LT(ink.y, 0);
  EXPECT_GE(ink.x, 0);
  // Text past a bad UTF-8 sequence is left out.
  LabelString cut(f, std::string("ab\xFF" "cd"), Color(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(cut.get_scripture().get_length(), 2);
}

TEST_F(FontTest, AreaStrings) {
  Font* f = font(COUSINE, 12);
  const float cw = f->get_advance(f->get_glyph_index('a'));
  const float h = f->get_ascent() + f->get_descent();
  auto make = [&](const char32_t* text, float width, float height, bool grow) {
    auto a = std::make_unique<AreaString>();
    a->use_scripture().push_font(f);
    a->use_scripture().insert(0, text);
    a->update_scripture();
    a->set_size(nuv::wexa::Size(width, height));
    a->set_grow(grow);
    return a;
  };
  struct Case {
    const char32_t* text;
    float width;
    float height;
    bool grow;
    size_t lines;
    bool overflow;
    float final_height;
  } cases[] = {
      {U"aa bb cc", 5.5f * cw, 100, false, 2, false, 100},
      {U"aa bb cc", 2.5f * cw, 100, false, 3, false, 100},
      // Exactly one line's height: the line would end on the edge.
      {U"aa", 100, h, false, 0, true, h},
      {U"aa bb", 2.5f * cw, h + 1, false, 1, true, h + 1},
      // Growing: the height is the sum of the lines, never an overflow.
      {U"aa bb cc", 2.5f * cw, 1, true, 3, false, 3 * h},
      // A single word wider than the area stands alone on its line.
      {U"abcdefghij k", 5 * cw, 100, false, 2, false, 100},
      // A final line feed: its trailing line is laid out with it.
      {U"aa\n", 100, 100, false, 2, false, 100},
      {U"", 100, 100, false, 0, false, 100},
  };
  for (const Case& c : cases) {
    auto a = make(c.text, c.width, c.height, c.grow);
    EXPECT_EQ(a->get_height(), c.final_height);
    EXPECT_EQ(a->is_overflowing(), c.overflow);
    EXPECT_EQ(a->use_typesetter().get_lines().size(), c.lines) << a->use_scripture().to_utf8() << " " << c.width;
  }
  // A new size lays out from scratch: each line once.
  auto a = make(U"aa bb cc", 2.5f * cw, 100, false);
  EXPECT_EQ(a->use_typesetter().get_lines().size(), 0u);  // lazily
  a->get_height();
  EXPECT_EQ(a->use_typesetter().get_lines().size(), 3u);
  a->set_size(nuv::wexa::Size(5.5f * cw, 100));
  a->get_height();
  EXPECT_EQ(a->use_typesetter().get_lines().size(), 2u);
  a->set_size(nuv::wexa::Size(-3, NAN));
  EXPECT_EQ(a->get_size(), nuv::wexa::Size(0, 0));
  EXPECT_TRUE(a->is_overflowing());
  const nuv::wexa::Rect bounds = a->get_bounding_box();
  EXPECT_GT(bounds.w, 4 * cw);  // widened by the earlier layouts only
}
