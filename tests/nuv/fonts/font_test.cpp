// Fonts by name and size per thread, the font resources, Fonts without a
// usable face, and glyph rendering against FreeType's own bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "font_fixture.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"
#include "nuv/ulix/freetype/FontResources.h"
#include "nuv/ulix/freetype/FontTableGlyphSubstitution.h"
#include "nuv/ulix/freetype/FontTableKern.h"

using namespace nuv::ulix;
using namespace fonts_test;

namespace {

// Runs `work` on a thread of its own that plays the render thread.
template <class F>
void on_render_thread(F work) {
  // The thread captures by reference, and the join below keeps those references valid until `work`
  // has finished.
  std::thread t([&] {
    FTLibrary::use_instance().init_video_thread();
    FontManager::use_instance().init_video_thread();
    // `work` runs between opening and closing the render side; Fonts are released before the
    // thread's FreeType library goes.
    work();
    FontManager::use_instance().release_all();
    FTLibrary::use_instance().release_video_thread();
  });
  t.join();
}

// What FreeType renders for the glyph, placed as the glyph image of `font`
// would place it: white premultiplied, alpha = coverage.
struct Picture {
  int width = 0;
  int height = 0;
  int pitch = 0;
  std::vector<uint8_t> pixels;
};

Picture draw(const Font& font, unsigned glyph, int extra_pitch = 0) {
  // The glyph box gives the image's size and its offset from the pen.
  const nuv::wexa::Rect box = font.get_glyph_box(glyph);
  Picture p;
  p.width = int(box.w);
  p.height = int(box.h);
  // extra_pitch adds padding columns to the right of each row; draw_glyph gets the width and pitch
  // separately.
  p.pitch = p.width + extra_pitch;
  p.pixels.assign(size_t(p.pitch) * p.height * 4, 0);
  // Passing (-box.x, -box.y) as the pen places the box's top-left corner at pixel (0, 0).
  font.draw_glyph(p.pixels.data(), p.width, p.pitch, p.height, glyph, -box.x, -box.y);
  return p;
}

}  // namespace

TEST_F(FontTest, OneFontPerNameSizeAndThread) {
  Font* a = font(COUSINE, 14);
  EXPECT_EQ(font(COUSINE, 14), a);
  EXPECT_NE(font(COUSINE, 15), a);
  EXPECT_NE(font(DEJAVU, 14), a);
  // On the thread that made it, a Font maps to itself.
  EXPECT_EQ(FontManager::use_instance().use_font_for_thread(a), a);
  ASSERT_NE(a->get_face(), nullptr);
  EXPECT_EQ(a->get_name(), "Cousine");
  EXPECT_EQ(a->get_size(), 14.0f);

  // The render thread gets its own Font and face for the same name and size, and maps the GUI
  // thread's Font to it.
  on_render_thread([&] {
    Font* b = FontManager::use_instance().use_font("Cousine", 14);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->get_name(), "Cousine");
    EXPECT_EQ(b->get_size(), 14.0f);
    EXPECT_NE(b->get_face(), nullptr);
    EXPECT_NE(b->get_face(), a->get_face());
    EXPECT_EQ(FontManager::use_instance().use_font_for_thread(a), b);
    EXPECT_EQ(FontManager::use_instance().use_font_for_thread(b), b);
    // Both faces come from the same file, so their glyph indices agree.
    EXPECT_EQ(b->get_glyph_index('A'), a->get_glyph_index('A'));
  });
}

TEST_F(FontTest, AThirdThreadHasNoLibraryAndGetsFontsWithoutFace) {
  std::thread t([] {
    // A thread that opened neither side has no library, yet it still gets a faceless Font, cached
    // by name and size.
    EXPECT_EQ(FTLibrary::use_instance().use_library(), nullptr);
    Font* f = FontManager::use_instance().use_font("Cousine", 14);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->get_face(), nullptr);
    EXPECT_EQ(FontManager::use_instance().use_font("Cousine", 14), f);
  });
  t.join();
  // The GUI thread's library is untouched by the other thread.
  EXPECT_NE(FTLibrary::use_instance().use_library(), nullptr);
}

TEST_F(FontTest, ResourcesByPostScriptName) {
  font(COUSINE, 10);  // the first Font fills the resources
  const FontResources& r = FontResources::use_instance();
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"DejaVuSans", true},        {"Cousine", true},   {"TerminusMedium", true},
      {"DejaVuSans-Bold", true},   // "AB.TTF": six characters
      {"DejaVuSansMono", false},   // "A.TTF": five characters
      {"ArialUnicodeMS", false},   {"cousine", false},  {"", false},
  };
  for (const Case& c : cases) {
    const FontResources::Entry* e = r.find(c.name);
    // The lookup is exact and case-sensitive: "cousine" and the empty name find nothing.
    EXPECT_EQ(e != nullptr, c.found) << c.name;
    if (e) {
      EXPECT_TRUE(e->in_memory);
      EXPECT_GT(e->size, 1000u);
    }
  }
  // The BDF font (no PostScript name) and the text (no font) are not filed.
  EXPECT_EQ(r.get_count(), 4u);
}

TEST_F(FontTest, AFontWithoutFaceMeasuresNothingAndDrawsNothing) {
  Font* f = font("ArialUnicodeMS", 12);
  EXPECT_EQ(f->get_face(), nullptr);
  // Without a face, every metric, index, box and advance is zero, and the kern and substitution
  // tables are empty.
  EXPECT_EQ(f->get_ascent(), 0);
  EXPECT_EQ(f->get_descent(), 0);
  EXPECT_EQ(f->get_line_gap(), 0);
  EXPECT_EQ(f->get_underline_thickness(), 0);
  EXPECT_EQ(f->get_glyph_index('A'), 0u);
  EXPECT_TRUE(f->get_glyph_box(36).is_zero());
  EXPECT_EQ(f->get_advance(36), 0);
  EXPECT_TRUE(f->get_kern()->get_pairs().empty());
  EXPECT_TRUE(f->get_gsub()->get_lookups().empty());
  std::vector<uint8_t> pixels(16 * 16 * 4, 0);
  f->draw_glyph(pixels.data(), 16, 16, 16, 36, 4, 12);
  // The buffer stays all zero after the draw.
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), long(pixels.size()));

  // A Scripture without fonts takes the default name, lays out to nothing.
  Scripture s;
  s.insert_utf8(0, "Tip text");
  s.end_edit();
  // The default name resolves to this very Font, the faceless one.
  EXPECT_EQ(s.get_font_at(0), f);
  Typesetter ts(&s);
  int end = 0;
  float height = -1;
  // With nothing to measure, all eight characters fit on one line of height 0 and width 0.
  EXPECT_EQ(ts.find_line_break(0, 100, end, height), 0);
  EXPECT_EQ(end, 8);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(ts.add_line(0, end).width, 0);
}

TEST_F(FontTest, BitmapFontWithoutUnitsPerEm) {
  Oracle oracle(TERMINUS_PATH, 16);
  ASSERT_GT(oracle.face()->num_fixed_sizes, 0);
  // The size comes from the font's first fixed strike, so the Font and the oracle use the same
  // bitmaps.
  const float size = float(oracle.face()->available_sizes[0].y_ppem) / 64.0f;
  Font* f = font(TERMINUS, size);
  ASSERT_NE(f->get_face(), nullptr);
  EXPECT_EQ(f->get_underline_position(), 0);
  EXPECT_EQ(f->get_underline_thickness(), 0);
  EXPECT_TRUE(f->get_kern()->get_pairs().empty());
  EXPECT_GT(f->get_ascent(), 0);
  // 1-bit glyphs: opaque white exactly at FreeType's set bits.
  FT_Set_Char_Size(oracle.face(), 0, FT_F26Dot6(size * 64), 72, 72);
  int checked = 0;
  for (uint32_t c : {U'A', U'g', U'#', U'\u00e9'}) {
    const unsigned g = f->get_glyph_index(c);
    ASSERT_NE(g, 0u);
    // Three padding columns per row; the loop below runs to p.pitch, so the padding must stay zero
    // as well.
    const Picture p = draw(*f, g, 3);
    ASSERT_EQ(FT_Load_Glyph(oracle.face(), g, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT), 0);
    const FT_Bitmap& bm = oracle.face()->glyph->bitmap;
    ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
    const nuv::wexa::Rect box = f->get_glyph_box(g);
    const int x0 = oracle.face()->glyph->bitmap_left + int(-box.x);
    const int y0 = int(-box.y) - oracle.face()->glyph->bitmap_top;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.pitch; ++x) {
        const int bx = x - x0;
        const int by = y - y0;
        bool set = false;
        if (bx >= 0 && by >= 0 && bx < int(bm.width) && by < int(bm.rows)) {
          // A column bx sits in byte bx / 8 under the mask 0x80 >> (bx % 8).
          set = bm.buffer[by * bm.pitch + bx / 8] & (0x80 >> (bx % 8));
        }
        const uint8_t* px = &p.pixels[(size_t(y) * p.pitch + x) * 4];
        for (int k = 0; k < 4; ++k) ASSERT_EQ(px[k], set ? 255 : 0) << "U+" << std::hex << unsigned(c);
        checked += set;
      }
    }
  }
  EXPECT_GT(checked, 40);
}

TEST_F(FontTest, GlyphsEqualFreeTypesRenderingAndNoneIsDropped) {
  for (const auto& [name, path] : {std::pair{DEJAVU, DEJAVU_PATH}, std::pair{COUSINE, COUSINE_PATH}}) {
    for (float size : {9.0f, 12.0f, 17.0f, 48.0f}) {
      Font* f = font(name, size);
      Oracle oracle(path, size);
      int drawn = 0;
      for (uint32_t c = 0x21; c <= 0x24F; ++c) {
        const unsigned g = f->get_glyph_index(c);
        if (g == 0) continue;
        const Picture p = draw(*f, g);
        ASSERT_EQ(FT_Load_Glyph(oracle.face(), g, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT), 0);
        const FT_GlyphSlot slot = oracle.face()->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        const nuv::wexa::Rect box = f->get_glyph_box(g);
        const int x0 = slot->bitmap_left + int(-box.x);
        const int y0 = int(-box.y) - slot->bitmap_top;
        long ink = 0;
        for (int y = 0; y < p.height; ++y) {
          for (int x = 0; x < p.width; ++x) {
            const int bx = x - x0;
            const int by = y - y0;
            uint8_t want = 0;
            // Pixels outside FreeType's bitmap must be zero.
            if (bx >= 0 && by >= 0 && bx < int(bm.width) && by < int(bm.rows)) want = bm.buffer[by * bm.pitch + bx];
            const uint8_t* px = &p.pixels[(size_t(y) * p.pitch + x) * 4];
            ASSERT_TRUE(px[0] == want && px[1] == want && px[2] == want && px[3] == want)
                << name << " " << size << " U+" << std::hex << c << " at " << std::dec << x << "," << y;
            ink += want;
          }
        }
        long bitmap_ink = 0;
        for (unsigned y = 0; y < bm.rows; ++y)
          for (unsigned x = 0; x < bm.width; ++x) bitmap_ink += bm.buffer[y * bm.pitch + x];
        // A smaller sum means part of FreeType's bitmap was not drawn into the picture.
        ASSERT_EQ(ink, bitmap_ink) << name << " " << size << " U+" << std::hex << c << " dropped";
        // Only glyphs with ink count toward the more than 300 required per font and size.
        drawn += bitmap_ink > 0;
      }
      EXPECT_GT(drawn, 300) << name << " " << size;
    }
  }
}

TEST_F(FontTest, GlyphZeroAndBitmapsReachingOutsideDrawNothing) {
  Font* f = font(DEJAVU, 20);
  const unsigned g = f->get_glyph_index('W');
  std::vector<uint8_t> pixels(40 * 40 * 4, 0);
  auto blank = [&] { return std::count(pixels.begin(), pixels.end(), 0) == long(pixels.size()); };
  // Glyph 0 draws nothing, even at a pen that fits.
  f->draw_glyph(pixels.data(), 40, 40, 40, 0, 10, 30);
  EXPECT_TRUE(blank());
  // In each of these, part of the bitmap would fall outside the 40 by 40 buffer, and nothing at
  // all is drawn, not even the part inside; huge and NaN pens are dropped too.
  f->draw_glyph(pixels.data(), 40, 40, 40, g, 30, 30);   // beyond the right edge
  f->draw_glyph(pixels.data(), 40, 40, 40, g, 10, 5);    // above the top
  f->draw_glyph(pixels.data(), 40, 40, 40, g, -3, 30);   // before the left edge
  f->draw_glyph(pixels.data(), 40, 40, 40, g, 10, 45);   // below the bottom
  f->draw_glyph(pixels.data(), 40, 40, 40, g, 1e30f, 30);
  f->draw_glyph(pixels.data(), 40, 40, 40, g, NAN, 30);
  EXPECT_TRUE(blank());
  f->draw_glyph(pixels.data(), 40, 40, 40, g, 10, 30);
  EXPECT_FALSE(blank());
  // Drawing again keeps the larger coverage: the same pixels.
  const std::vector<uint8_t> once = pixels;
  // If a second draw added to the coverage, the pixels would change; they must stay equal to the
  // first draw.
  f->draw_glyph(pixels.data(), 40, 40, 40, g, 10, 30);
  EXPECT_EQ(pixels, once);
}
