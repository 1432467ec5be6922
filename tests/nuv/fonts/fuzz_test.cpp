// DejaVu Sans with its GSUB and kern bytes mutated, opened by FreeType from
// memory and read by the three table readers, which then shape and kern a
// fixed Latin and Arabic text. Every count the readers take from the font is
// capped by the table, so each run ends; the sanitizer build runs more of them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "font_fixture.h"
#include "nuv/ulix/TypescriptMeasure.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/ulix/freetype/FontTableGlyphMetrics.h"
#include "nuv/ulix/freetype/FontTableGlyphSubstitution.h"
#include "nuv/ulix/freetype/FontTableKern.h"
#include "nuv/util/LogMgr.h"

using namespace nuv::ulix;
using namespace fonts_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int RUNS = 1500;
#else
constexpr int RUNS = 150;
#endif

struct Range {
  uint32_t offset = 0;
  uint32_t length = 0;
};

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

Range find_table(const std::vector<uint8_t>& font, const char* tag) {
  const unsigned count = unsigned(font[4]) << 8 | font[5];
  for (unsigned i = 0; i < count; ++i) {
    const size_t rec = 12 + size_t(i) * 16;
    if (std::equal(tag, tag + 4, font.begin() + long(rec))) return Range{be32(font, rec + 8), be32(font, rec + 12)};
  }
  return Range();
}

void mutate(std::vector<uint8_t>& bytes, const Range& r, std::mt19937& rng) {
  if (r.length < 4) return;
  const int n = 1 + int(rng() % 12);
  for (int k = 0; k < n; ++k) {
    const size_t at = r.offset + rng() % (r.length - 1);
    switch (rng() % 4) {
      case 0: bytes[at] = uint8_t(rng()); break;
      case 1: bytes[at] = bytes[at + 1] = 0xFF; break;   // huge counts and offsets
      case 2: bytes[at] = bytes[at + 1] = 0x00; break;   // zero counts and offsets
      default: bytes[at] ^= uint8_t(1u << (rng() % 8)); break;
    }
  }
}

}  // namespace

TEST_F(FontTest, MutatedSubstitutionAndKerningTablesAreReadSafely) {
  std::ifstream in(DEJAVU_PATH, std::ios::binary);
  const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(original.size(), 1000u);
  const Range gsub = find_table(original, "GSUB");
  const Range kern = find_table(original, "kern");
  ASSERT_GT(gsub.length, 100u);
  ASSERT_GT(kern.length, 100u);

  // Records from the real font, shaped again by each mutated table.
  Font* f = font(DEJAVU, 15);
  Scripture text = make_text(f, u32("office affluent fjord AVATAR Wave \xD8\xA8\xD9\x86\xD9\x8A\xD8\xAA "
                                    "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"));
  nuv::util::LogMgr::set_mode_none();  // the warnings of broken formats

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  std::mt19937 rng(20261214);
  int opened = 0;
  for (int run = 0; run < RUNS; ++run) {
    std::vector<uint8_t> bytes = original;
    if (run % 3 != 1) mutate(bytes, gsub, rng);
    if (run % 3 != 0) mutate(bytes, kern, rng);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) continue;
    ++opened;
    FT_Set_Char_Size(face, 0, 15 * 64, 72, 72);
    {
      FontTableGlyphSubstitution substitution(face);
      FontTableKern kerning(face, face->units_per_EM, 15);
      FontTableGlyphMetrics metrics(face);
      ASSERT_LE(substitution.get_lookups().size(), gsub.length / 2);
      ASSERT_LE(kerning.get_pairs().size(), kern.length / 6);

      Typesetter ts(&text);
      for (size_t i = 0; i < ts.get_runs().size(); ++i) {
        int end = ts.get_runs()[i].glyph_end;
        substitution.apply(ts, ts.get_runs()[i].glyph_start, end);
        ASSERT_EQ(end, ts.get_runs()[i].glyph_end);
      }
      std::vector<Glyph> glyphs = ts.get_glyphs();
      TypescriptMeasure measured;
      metrics.measure(measured, glyphs, 0, int(glyphs.size()));
      kerning.measure(measured, glyphs, 0, int(glyphs.size()));
      TypescriptMeasure laid;
      metrics.layout(laid, glyphs, 0, int(glyphs.size()));
      kerning.layout(laid, glyphs, 0, int(glyphs.size()));
      EXPECT_FLOAT_EQ(laid.advance + laid.space_advance, measured.advance + measured.space_advance);
      // The character map stays inside the records.
      for (int c = 0; c < text.get_length(); ++c) {
        ASSERT_GE(ts.get_glyph_index_of(c), 0);
        ASSERT_LT(ts.get_glyph_index_of(c), int(ts.get_glyphs().size()));
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  EXPECT_GT(opened, RUNS / 2);
}
