// Font table reads, kerning against FreeType's own kerning, and handmade
// substitution and kerning tables: formats the fonts do not carry, lookups no
// feature names, unsupported formats and counts that overrun their table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../core/log_capture.h"
#include "font_fixture.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/ulix/freetype/FontTable.h"
#include "nuv/ulix/freetype/FontTableGlyphSubstitution.h"
#include "nuv/ulix/freetype/FontTableKern.h"
#include FT_TRUETYPE_TABLES_H

using namespace nuv::ulix;
using namespace fonts_test;

namespace {

// Big-endian bytes, with offsets patched in once the target is placed.
struct Blob {
  std::vector<uint8_t> b;
  Blob& u16(unsigned v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
    return *this;
  }
  Blob& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Blob& tag(const char* t) { return u32(make_tag(t[0], t[1], t[2], t[3])); }
  Blob& append(const Blob& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
  unsigned size() const { return unsigned(b.size()); }
  void put16(unsigned at, unsigned v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
  }
};

// A lookup of one type with the given subtables placed behind its header.
Blob make_lookup(unsigned type, const std::vector<Blob>& subtables) {
  Blob l;
  l.u16(type).u16(0).u16(unsigned(subtables.size()));
  const unsigned first_offset = l.size();
  for (size_t i = 0; i < subtables.size(); ++i) l.u16(0);
  l.u16(0);  // mark filtering set
  for (size_t i = 0; i < subtables.size(); ++i) {
    l.put16(first_offset + unsigned(i) * 2, l.size());
    l.append(subtables[i]);
  }
  return l;
}

}  // namespace

TEST(FontTable, BigEndianReadsSavedPositionsAndTheEnd) {
  FontTable t;
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  t.assign(bytes, sizeof bytes);
  EXPECT_EQ(t.read_u16(), 0x1234);
  EXPECT_EQ(t.read_u16(), 0x5678);
  t.set_position(0);
  EXPECT_EQ(t.read_u32(), 0x12345678u);
  // At and past the end: zeros, whatever the width.
  EXPECT_EQ(t.read_u8(), 0);
  t.set_position(3);
  EXPECT_EQ(t.read_u16(), 0x7800);
  t.set_position(0xFFFFFFF0u);
  EXPECT_EQ(t.read_u32(), 0u);
  t.skip(0xFFFFFFFFu);
  EXPECT_EQ(t.read_u32(), 0u);

  std::vector<uint8_t> big(64, 0xAB);
  t.assign(big.data(), big.size());
  t.set_position(10);
  t.push_position();
  t.set_position(40);
  t.read_u32();
  t.pop_position();
  EXPECT_EQ(t.get_position(), 10u);
  t.pop_position();  // an empty stack leaves the position
  EXPECT_EQ(t.get_position(), 10u);
  EXPECT_FALSE(t.seek(60, 4));
  EXPECT_EQ(t.get_position(), 10u);
  EXPECT_EQ(t.cap_count(1000, 6), 9u);

  FontTable none;
  EXPECT_FALSE(none.load(nullptr, FT_MAKE_TAG('k', 'e', 'r', 'n')));
  EXPECT_EQ(none.read_u16(), 0);
}

TEST_F(FontTest, KernPairsAreFreeTypesUnscaledValuesAtTheSize) {
  for (float size : {14.0f, 31.0f}) {
    Font* f = font(DEJAVU, size);
    ASSERT_NE(f->get_face(), nullptr);
    const auto& pairs = f->get_kern()->get_pairs();
    EXPECT_EQ(pairs.size(), 2727u);
    Oracle oracle(DEJAVU_PATH, size);
    ASSERT_TRUE(FT_HAS_KERNING(oracle.face()));
    const float upem = float(oracle.face()->units_per_EM);
    int negative = 0;
    for (const auto& [key, value] : pairs) {
      FT_Vector v{};
      ASSERT_EQ(FT_Get_Kerning(oracle.face(), key >> 16, key & 0xFFFF, FT_KERNING_UNSCALED, &v), 0);
      const float expected = float(v.x) * size / upem;
      ASSERT_NEAR(value, expected, 1e-4f) << (key >> 16) << ", " << (key & 0xFFFF);
      ASSERT_NE(v.x, 0);
      negative += v.x < 0;
    }
    EXPECT_GT(negative, 1000);
    // A pair the table does not hold adjusts nothing, as FreeType says.
    FT_Vector v{};
    FT_Get_Kerning(oracle.face(), 1, 1, FT_KERNING_UNSCALED, &v);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(f->get_kern()->get_adjustment(1, 1), 0.0f);
  }
}

TEST_F(FontTest, NegativeKerningPullsTheRightGlyphAndEveryLaterOneLeft) {
  const float size = 20;
  Font* f = font(DEJAVU, size);
  const std::u32string text = U"AVATAR Wave To";
  Scripture s = make_text(f, text);
  Typesetter ts(&s);
  const Typesetter::Line& line = ts.add_line(0, s.get_length());
  ASSERT_EQ(line.segments.size(), 1u);

  Oracle oracle(DEJAVU_PATH, size);
  const float upem = float(oracle.face()->units_per_EM);
  float pen = 0;
  float sum = 0;
  int pulled = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned g = oracle.glyph(text[i]);
    if (i > 0) {
      FT_Vector v{};
      FT_Get_Kerning(oracle.face(), oracle.glyph(text[i - 1]), g, FT_KERNING_UNSCALED, &v);
      sum += float(v.x) * size / upem;
      pulled += v.x < 0;
    }
    EXPECT_NEAR(ts.get_glyphs()[i].x, pen + sum, 1e-3f) << i;
    ASSERT_EQ(FT_Load_Glyph(oracle.face(), g, FT_LOAD_TARGET_LIGHT), 0);
    pen += float(oracle.face()->glyph->metrics.horiAdvance) / 64.0f;
  }
  EXPECT_GE(pulled, 4);
  EXPECT_NEAR(line.width, pen + sum, 1e-3f);
}

TEST(FontTableKern, CountsAreCappedByTheTable) {
  // Apple layout claiming 2^32 - 1 subtables in 8 bytes.
  const uint8_t apple[] = {0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  FontTableKern a(apple, sizeof apple, 1000, 10);
  EXPECT_TRUE(a.get_pairs().empty());

  // Microsoft layout: one format-0 subtable claiming 65535 pairs, holding two.
  Blob ms;
  ms.u16(0).u16(1);
  ms.u16(0).u16(0xFFFF).u16(0x0001);
  ms.u16(0xFFFF).u16(0).u16(0).u16(0);
  ms.u16(5).u16(6).u16(uint16_t(-100));
  ms.u16(7).u16(8).u16(50);
  ms.u16(9);  // a torn third pair
  FontTableKern k(ms.b.data(), ms.b.size(), 1000, 10);
  ASSERT_EQ(k.get_pairs().size(), 2u);
  EXPECT_FLOAT_EQ(k.get_adjustment(5, 6), -1.0f);
  EXPECT_FLOAT_EQ(k.get_adjustment(7, 8), 0.5f);

  // Without units per em (bitmap faces) nothing is read.
  FontTableKern z(ms.b.data(), ms.b.size(), 0, 10);
  EXPECT_TRUE(z.get_pairs().empty());
}

TEST_F(FontTest, HandmadeSubstitutionsCoverageRangesUnnamedLookupsAndWarnings) {
  Font* f = font(COUSINE, 16);
  ASSERT_NE(f->get_face(), nullptr);
  const unsigned ga = f->get_glyph_index('a');
  const unsigned gb = f->get_glyph_index('b');
  const unsigned gc = f->get_glyph_index('c');
  const unsigned gx = f->get_glyph_index('x');
  ASSERT_EQ(gb, ga + 1);
  ASSERT_EQ(gc, ga + 2);
  const unsigned sub_a = f->get_glyph_index('A');
  const unsigned sub_b = f->get_glyph_index('B');
  const unsigned sub_c = f->get_glyph_index('C');

  // Lookup 0 ("liga"): a single substitution of format 2 over a coverage of
  // format 2 (two ranges), then a subtable of an unknown format.
  Blob single2;
  single2.u16(2).u16(12).u16(3).u16(sub_a).u16(sub_b).u16(sub_c);
  single2.u16(2).u16(2).u16(ga).u16(ga).u16(0).u16(gb).u16(gc).u16(1);
  Blob single3;
  single3.u16(3).u16(0);
  // Lookup 1, named by no feature: would turn x into the next glyph.
  Blob single1;
  single1.u16(1).u16(6).u16(1).u16(1).u16(1).u16(gx);
  Blob format1;
  format1.u16(1).u16(0);
  Blob format2;
  format2.u16(2).u16(0);
  std::vector<Blob> lookups = {make_lookup(1, {single2, single3}), make_lookup(1, {single1}),
                               make_lookup(3, {format1}),          make_lookup(4, {format2}),
                               make_lookup(8, {format1}),          make_lookup(7, {format1})};

  Blob gsub;
  gsub.u32(0x00010000).u16(0).u16(0).u16(0);
  const unsigned script_list = gsub.size();
  gsub.put16(4, script_list);
  gsub.u16(1).tag("latn").u16(8);
  gsub.u16(4).u16(0);                                // Script: default language system
  gsub.u16(0).u16(0xFFFF).u16(2).u16(0).u16(5);      // LangSys: features 0 and 5 (absent)
  const unsigned feature_list = gsub.size();
  gsub.put16(6, feature_list);
  gsub.u16(1).tag("liga").u16(8);
  gsub.u16(0).u16(2).u16(0).u16(9);                  // Feature: lookups 0 and 9 (absent)
  const unsigned lookup_list = gsub.size();
  gsub.put16(8, lookup_list);
  gsub.u16(unsigned(lookups.size()));
  for (size_t i = 0; i < lookups.size(); ++i) gsub.u16(0);
  for (size_t i = 0; i < lookups.size(); ++i) {
    gsub.put16(lookup_list + 2 + unsigned(i) * 2, gsub.size() - lookup_list);
    gsub.append(lookups[i]);
  }

  nuv_test::LogCapture log;
  FontTableGlyphSubstitution table(gsub.b.data(), gsub.b.size());
  const auto entries = log.take();
  const std::vector<std::string> expected = {
      "Single Substitution Format 3 not implemented",
      "Alternate Substitution Format 1 not implemented",
      "Ligature Substitution Format 2 not implemented",
      "Reverse Chaining Contextual Single Substitution Format 1 not implemented"};
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].message, expected[i]);
    EXPECT_EQ(entries[i].level, 3);
    EXPECT_EQ(entries[i].source.rfind("freetype/FontTableGlyphSubstitution, ", 0), 0u) << entries[i].source;
  }
  ASSERT_EQ(table.get_lookups().size(), 6u);
  EXPECT_EQ(table.get_lookups()[0]->tag, make_tag('l', 'i', 'g', 'a'));
  EXPECT_EQ(table.get_lookups()[1]->tag, 0u);
  EXPECT_TRUE(table.get_lookups()[0]->subtables[1].is_null());

  Scripture s = make_text(f, U"abcx");
  Typesetter ts(&s);
  int end = 4;
  table.apply(ts, 0, end);
  EXPECT_EQ(end, 4);
  const std::vector<unsigned> want = {sub_a, sub_b, sub_c, gx};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ts.get_glyphs()[i].glyph, want[i]) << i;
}

TEST_F(FontTest, OffsetsOutsideTheTableAreSkipped) {
  Font* f = font(COUSINE, 16);
  // A lookup list whose only lookup and whose script lie past the end.
  Blob gsub;
  gsub.u32(0x00010000).u16(10).u16(0xFFF0).u16(16);
  gsub.u16(1).u16(0xFF00).u16(0);  // script list: one record far away
  gsub.u16(1).u16(0x7000);         // lookup list: one lookup far away
  FontTableGlyphSubstitution table(gsub.b.data(), gsub.b.size());
  ASSERT_EQ(table.get_lookups().size(), 1u);
  EXPECT_TRUE(table.get_lookups()[0]->subtables.empty());
  Scripture s = make_text(f, U"fi");
  Typesetter ts(&s);
  int end = 2;
  table.apply(ts, 0, end);
  EXPECT_EQ(end, 2);
}
