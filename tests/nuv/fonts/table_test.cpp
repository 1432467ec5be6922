// Font table reads, kerning against FreeType's own kerning, and handmade
// substitution and kerning tables: formats the fonts do not carry, lookups no
// feature names, unsupported formats and counts that overrun their table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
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

// A kerned pair's space belongs to its left record: records tile, and the
// caret after the text stands at the line's end, not inside the last glyph.
TEST_F(FontTest, KernedRecordsTileAndTheEndCaretStandsAtTheLinesEnd) {
  Font* f = font(DEJAVU, 20);
  for (const char* text : {"To", "AVATAR Wave To", "Ty."}) {
    SCOPED_TRACE(text);
    Scripture s = make_text(f, u32(text));
    Typesetter ts(&s);
    const Typesetter::Line& line = ts.add_line(0, s.get_length());
    const auto& g = ts.get_glyphs();
    ASSERT_EQ(g.size(), size_t(s.get_length()));
    float kerning = 0;
    for (size_t i = 1; i < g.size(); ++i) {
      kerning += f->get_kern()->get_adjustment(g[i - 1].glyph, g[i].glyph);
      EXPECT_NEAR(g[i - 1].x + g[i - 1].advance, g[i].x, 1e-4f) << i;
    }
    EXPECT_LT(kerning, -1.0f);
    EXPECT_NEAR(g.back().x + g.back().advance, line.width, 1e-4f);
    const nuv::wexa::Point end = ts.get_caret_position(s.get_length(), 0, 0);
    EXPECT_NEAR(end.x, line.width, 1e-4f);
    EXPECT_EQ(ts.find_char_at_position(line.width - 0.5f, end.y), s.get_length());
  }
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

namespace {

typedef std::vector<std::pair<std::pair<unsigned, unsigned>, int>> Pairs;

// The format-0 body: nPairs, the search fields, the pairs.
Blob pairs_body(const Pairs& pairs) {
  Blob b;
  b.u16(unsigned(pairs.size())).u16(6).u16(0).u16(0);
  for (const auto& [key, value] : pairs) b.u16(key.first).u16(key.second).u16(uint16_t(int16_t(value)));
  return b;
}

Blob ms_subtable(unsigned coverage, const Pairs& pairs) {
  const Blob body = pairs_body(pairs);
  Blob b;
  b.u16(0).u16(6 + body.size()).u16(coverage).append(body);
  return b;
}

Blob apple_subtable(unsigned coverage, const Blob& body) {
  Blob b;
  b.u32(8 + body.size()).u16(coverage).u16(0).append(body);
  return b;
}

Blob ms_table(const std::vector<Blob>& subtables) {
  Blob b;
  b.u16(0).u16(unsigned(subtables.size()));
  for (const Blob& s : subtables) b.append(s);
  return b;
}

// Not format 0: read as pairs, these bytes would kern (12, 22) and (13, 23).
Blob class_body() {
  Blob b;
  b.u16(2).u16(0).u16(0).u16(0).u16(12).u16(22).u16(uint16_t(-77)).u16(13).u16(23).u16(uint16_t(-77));
  return b;
}

// Cousine (which has no 'kern') with the given table in place of its
// signature table: FreeType looks tables up by tag, in any order.
std::vector<uint8_t> cousine_with_kern(const Blob& kern) {
  std::FILE* f = std::fopen(COUSINE_PATH, "rb");
  std::vector<uint8_t> font;
  if (!f) return font;
  for (int c; (c = std::fgetc(f)) != EOF;) font.push_back(uint8_t(c));
  std::fclose(f);
  while (font.size() % 4) font.push_back(0);
  const unsigned count = unsigned(font[4]) << 8 | font[5];
  for (unsigned i = 0; i < count; ++i) {
    uint8_t* rec = &font[12 + size_t(i) * 16];
    if (std::string(rec, rec + 4) != "DSIG") continue;
    const uint32_t offset = uint32_t(font.size());
    const uint8_t record[16] = {'k', 'e', 'r', 'n', 0, 0, 0, 0,
                                uint8_t(offset >> 24), uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset),
                                uint8_t(kern.size() >> 24), uint8_t(kern.size() >> 16), uint8_t(kern.size() >> 8),
                                uint8_t(kern.size())};
    std::copy(record, record + 16, rec);
    font.insert(font.end(), kern.b.begin(), kern.b.end());
    return font;
  }
  return {};
}

}  // namespace

// Handmade 'kern' tables in a real font, read by the reader and by
// FreeType: only horizontal format-0 subtables count, a pair's values in
// several subtables add up, and an override subtable replaces what came
// before. Where FreeType reads nothing (the Apple layout) or reads a
// cross-stream subtable as plain kerning, the expected values are given.
TEST(FontTableKern, HandmadeTablesAgreeWithFreeType) {
  const unsigned H = 0x0001;  // horizontal, format 0
  const struct {
    const char* what;
    Blob table;
    bool freetype;
    std::map<std::pair<unsigned, unsigned>, int> expected;  // when not FreeType's
  } cases[] = {
      {"two subtables holding one pair add up",
       ms_table({ms_subtable(H, {{{10, 20}, -100}, {{11, 21}, 40}}), ms_subtable(H, {{{10, 20}, -200}})}), true, {}},
      {"an override subtable replaces the values before it",
       ms_table({ms_subtable(H, {{{10, 20}, -100}, {{11, 21}, 40}}), ms_subtable(H | 0x0008, {{{10, 20}, -50}})}),
       true, {}},
      {"a vertical subtable is not read",
       ms_table({ms_subtable(0x0000, {{{10, 20}, -300}}), ms_subtable(H, {{{11, 21}, 40}})}), true, {}},
      {"a minimum subtable is not read",
       ms_table({ms_subtable(H | 0x0002, {{{10, 20}, -300}}), ms_subtable(H, {{{11, 21}, 40}})}), true, {}},
      {"another format is passed over by its length",
       ms_table({[] {
                   Blob b;
                   b.u16(0).u16(6 + class_body().size()).u16(0x0201).append(class_body());
                   return b;
                 }(),
                 ms_subtable(H, {{{11, 21}, 40}})}),
       true, {}},
      {"a cross-stream subtable is not read (FreeType reads it)",
       ms_table({ms_subtable(H | 0x0004, {{{10, 20}, -300}}), ms_subtable(H, {{{11, 21}, 40}})}), false,
       {{{11, 21}, 40}}},
      {"Apple layout: format from the low byte; vertical, cross-stream and class subtables passed over",
       [] {
         Blob t;
         t.u32(0x00010000).u32(5);
         t.append(apple_subtable(0x0000, pairs_body({{{10, 20}, -100}})));
         t.append(apple_subtable(0x8000, pairs_body({{{10, 20}, -300}})));
         t.append(apple_subtable(0x4000, pairs_body({{{11, 21}, 99}})));
         t.append(apple_subtable(0x0002, class_body()));
         t.append(apple_subtable(0x0000, pairs_body({{{10, 20}, -50}})));
         return t;
       }(),
       false, {{{10, 20}, -150}}},
  };
  const float size = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = cousine_with_kern(c.table);
    ASSERT_FALSE(bytes.empty());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    const unsigned upem = face->units_per_EM;
    FontTableKern kern(face, upem, size);
    int kerned = 0;
    for (unsigned left = 0; left < 32; ++left) {
      for (unsigned right = 0; right < 32; ++right) {
        int units = 0;
        if (c.freetype) {
          FT_Vector v{};
          ASSERT_EQ(FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &v), 0);
          units = int(v.x);
        } else {
          const auto it = c.expected.find({left, right});
          units = it == c.expected.end() ? 0 : it->second;
        }
        kerned += units != 0;
        EXPECT_NEAR(kern.get_adjustment(left, right), float(units) * size / float(upem), 1e-4f)
            << left << ", " << right;
      }
    }
    EXPECT_GT(kerned, 0);
    EXPECT_EQ(kern.get_pairs().size(), size_t(kerned));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
}

// Many lookups at one lookup of many subtable offsets, all at one subtable:
// the subtable is read once and shared, a null offset is not followed, and
// the entries kept stay within the table's bytes instead of lookups times
// subtables (here 60 million).
TEST(FontTableGlyphSubstitution, SharedOffsetsAreReadOnceAndRecordsStayWithinTheTable) {
  const unsigned lookups = 2000, subtables = 30000;
  Blob t;
  t.u32(0x00010000).u16(10).u16(12).u16(14);
  t.u16(0);  // ScriptList: no scripts
  t.u16(0);  // FeatureList: no features
  const unsigned lookup_at = 14 + 2 + 2 * lookups;
  t.u16(lookups);
  for (unsigned i = 0; i < lookups; ++i) t.u16(lookup_at - 14);
  const unsigned subtable_at = lookup_at + 6 + 2 * subtables + 2;
  t.u16(1).u16(0).u16(subtables);
  t.u16(0);  // a null subtable offset
  for (unsigned i = 1; i < subtables; ++i) t.u16(subtable_at - lookup_at);
  t.u16(0);  // mark filtering set
  t.u16(1).u16(6).u16(1);          // single substitution, format 1, delta 1
  t.u16(1).u16(1).u16(5);          // its coverage: glyph 5
  ASSERT_EQ(t.size(), subtable_at + 12);

  FontTableGlyphSubstitution table(t.b.data(), t.b.size());
  const auto& read = table.get_lookups();
  ASSERT_EQ(read.size(), size_t(lookups));
  ASSERT_EQ(read[0]->subtables.size(), size_t(subtables));
  EXPECT_TRUE(read[0]->subtables[0].is_null());
  const auto* shared = read[0]->subtables[1].get();
  ASSERT_NE(shared, nullptr);
  size_t entries = 0;
  for (const auto& lookup : read) {
    entries += lookup->subtables.size();
    for (size_t i = 1; i < lookup->subtables.size(); ++i) ASSERT_EQ(lookup->subtables[i].get(), shared);
  }
  EXPECT_GE(entries, size_t(subtables));
  EXPECT_LE(entries + lookups, size_t(t.size()) + 256);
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
