// Shaping through the Typesetter against FreeType's character map as an
// independent oracle: Latin ligatures and Arabic positional forms.
#include <gtest/gtest.h>

#include "font_fixture.h"
#include "nuv/ulix/Typesetter.h"

using namespace nuv::ulix;
using namespace fonts_test;

TEST_F(FontTest, LatinLigaturesBecomeOneRecord) {
  Font* f = font(DEJAVU, 16);
  Oracle oracle(DEJAVU_PATH, 16);
  struct Case {
    const char32_t* word;
    uint32_t ligature;
  } cases[] = {{U"fi", 0xFB01}, {U"fl", 0xFB02}, {U"ff", 0xFB00}, {U"ffi", 0xFB03}, {U"ffl", 0xFB04}};
  for (const Case& c : cases) {
    const std::u32string word = c.word;
    const int n = int(word.size());
    const std::u32string text = U"a" + word + U" b";  // a, the ligature, space, b
    Scripture s = make_text(f, text);
    Typesetter ts(&s);
    const auto& glyphs = ts.get_glyphs();
    ASSERT_EQ(int(glyphs.size()), int(text.size()) - (n - 1)) << int(c.ligature);
    ASSERT_NE(oracle.glyph(c.ligature), 0u);
    EXPECT_EQ(glyphs[0].glyph, oracle.glyph('a'));
    EXPECT_EQ(glyphs[1].glyph, oracle.glyph(c.ligature));
    EXPECT_EQ(glyphs[2].glyph, oracle.glyph(' '));
    EXPECT_EQ(glyphs[3].glyph, oracle.glyph('b'));
    // Characters map to their records: the ligature's letters all to it,
    // the later ones shifted past the removed records.
    EXPECT_EQ(ts.get_glyph_index_of(0), 0);
    for (int k = 1; k <= n; ++k) EXPECT_EQ(ts.get_glyph_index_of(k), 1) << k;
    EXPECT_EQ(ts.get_glyph_index_of(n + 1), 2);
    EXPECT_EQ(ts.get_glyph_index_of(n + 2), 3);
    ASSERT_EQ(ts.get_runs().size(), 1u);
    EXPECT_EQ(ts.get_runs()[0].glyph_end, 4);
    // Layout and geometry over the shortened records stay inside them.
    const Typesetter::Line& line = ts.add_line(0, s.get_length());
    EXPECT_GT(line.width, 0);
    for (int i = 0; i <= s.get_length(); ++i) {
      float advance = 0;
      const nuv::wexa::Point p = ts.get_char_geometry(i, 0, 0, advance);
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, line.width + 0.01f);
    }
  }
}

TEST_F(FontTest, ArabicLettersTakeTheirPositionalForms) {
  Font* f = font(DEJAVU, 16);
  Oracle oracle(DEJAVU_PATH, 16);
  // beh, noon, yeh, teh: initial, medial, medial, final; then seen alone.
  const std::u32string text = U"\u0628\u0646\u064A\u062A \u0633";
  const uint32_t forms[] = {0xFE91, 0xFEE8, 0xFEF4, 0xFE96, 0, 0xFEB1};
  Scripture s = make_text(f, text);
  for (int i = 0; i < s.get_length(); ++i) EXPECT_EQ(s.get_direction_at(i), 1) << i;
  Typesetter ts(&s);
  ASSERT_EQ(ts.get_glyphs().size(), text.size());
  for (int i = 0; i < s.get_length(); ++i) {
    const Glyph& g = ts.get_glyphs()[ts.get_glyph_index_of(i)];
    EXPECT_EQ(g.char_index, i);
    const uint32_t want = forms[i] ? forms[i] : text[i];
    ASSERT_NE(oracle.glyph(want), 0u);
    if (forms[i] == 0xFEB1 && g.glyph == oracle.glyph(text[i])) continue;  // isolated form may be the letter
    EXPECT_EQ(g.glyph, oracle.glyph(want)) << "character " << i;
  }
  // Right to left: the first character's record is the rightmost.
  EXPECT_EQ(ts.get_glyph_index_of(0), s.get_length() - 1);
}

TEST_F(FontTest, FontsWithoutTheFeaturesChangeNothing) {
  Oracle terminus_oracle(TERMINUS_PATH, 16);
  const float terminus_size = float(terminus_oracle.face()->available_sizes[0].y_ppem) / 64.0f;
  for (Font* f : {font(COUSINE, 16), font(TERMINUS, terminus_size)}) {
    const std::u32string text = U"office fluffy affix \u0628\u0646\u064A\u062A";
    Scripture s = make_text(f, text);
    Typesetter ts(&s);
    ASSERT_EQ(ts.get_glyphs().size(), text.size()) << f->get_name();
    for (int i = 0; i < s.get_length(); ++i) {
      EXPECT_EQ(ts.get_glyphs()[ts.get_glyph_index_of(i)].glyph, f->get_glyph_index(text[i])) << i;
    }
  }
}
