// Glyph images per engine against FreeType's own bitmaps, the caches, and
// text drawn on the software device: the styles and one golden scene of an
// area string with a selection and a caret beside an outlined label.
// VELBRIN_UPDATE_GOLDEN=1 rewrites golden/ (look at it before committing).
#include <gtest/gtest.h>

#include <cmath>

#include "../ulix/directx/engine_fixture.h"
#include "font_fixture.h"
#include "nuv/ulix/AreaString.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

using namespace nuv::ulix;
using namespace fonts_test;
using directx_test::t::recorded_calls;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// The fonts' GUI side and an engine on the test thread: glyph images are
// made and drawn where the engine lives.
class DrawTest : public directx_test::EngineTest {
 protected:
  // The engine comes up first, then the FreeType library and the Font map are opened for the GUI
  // thread on this same test thread, in the order the font fixture also uses.
  void SetUp() override {
    EngineTest::SetUp();
    FTLibrary::use_instance().init_gui_thread();
    FontManager::use_instance().init_gui_thread();
  }
  // Every Font is released before EngineTest tears the engine down, which reverses the order of
  // SetUp.
  void TearDown() override {
    FontManager::use_instance().release_all();
    EngineTest::TearDown();
  }
  Font* font(const char* name, float size) { return FontManager::use_instance().use_font(name, size); }

  // The texture of an image read back from the device, at the image's pitch.
  std::vector<uint8_t> texture_pixels(const Image& image) {
    // download_pixels works on a copy because the caller's Image is const; the bytes are then
    // taken from the copy's shared texture.
    Image copy = image;
    engine->download_pixels(copy);
    const uint8_t* p = copy.get_shared_texture() ? copy.get_shared_texture()->pixels : nullptr;
    // An image that still has no pixels after the download yields an empty vector, and callers
    // assert against that.
    if (p == nullptr) return {};
    // Rows are read at the image's pitch, not its width, so callers must index with get_pitch();
    // padding columns are included.
    return std::vector<uint8_t>(p, p + size_t(image.get_pitch()) * image.get_height() * 4);
  }
};

// Records the coloured image draws on their way to the device.
class CountingContext : public DirectXContext {
 public:
  using DirectXContext::DirectXContext;
  // The draw is recorded before it is forwarded, so it still reaches the device and `draws` keeps
  // the order of the calls.
  void draw_image_point_color(const Image& image, const nuv::wexa::Point& point, const Color& color) override {
    draws.push_back({point, color});
    DirectXContext::draw_image_point_color(image, point, color);
  }
  struct Draw {
    nuv::wexa::Point at;
    Color color;
  };
  std::vector<Draw> draws;
};

// Each recorded call whose method matches adds one, because the bool converts to 0 or 1; with two
// CreateTexture calls among five, the result is 2.
int count_calls(const char* method) {
  int n = 0;
  for (const auto& call : recorded_calls()) n += call.method == method;
  return n;
}

}  // namespace

TEST_F(DrawTest, GlyphImagesAreFreeTypesBitmapsAtTheirOffsets) {
  open(64, 64);
  // Two fonts at four sizes each; every pair gets a fresh Oracle rendering at that same size.
  for (const auto& [name, path] : {std::pair{DEJAVU, DEJAVU_PATH}, std::pair{COUSINE, COUSINE_PATH}}) {
    for (float size : {9.0f, 12.0f, 17.0f, 48.0f}) {
      Font* f = font(name, size);
      Font::Glyphs& glyphs = f->use_glyphs(*gc);
      Oracle oracle(path, size);
      int checked = 0;
      // Code points 0x21 through 0x24F are tried; those the font lacks map to glyph index 0 and
      // are skipped.
      for (uint32_t c = 0x21; c <= 0x24F; ++c) {
        const unsigned g = f->get_glyph_index(c);
        if (g == 0) continue;
        nuv::wexa::Point offset;
        const Image* image = glyphs.use_glyph(g, offset);
        ASSERT_NE(image, nullptr);
        // The oracle renders with the light target, and the check below expects the same bytes
        // exactly.
        ASSERT_EQ(FT_Load_Glyph(oracle.face(), g, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT), 0);
        const FT_GlyphSlot slot = oracle.face()->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        long bitmap_ink = 0;
        for (unsigned y = 0; y < bm.rows; ++y)
          for (unsigned x = 0; x < bm.width; ++x) bitmap_ink += bm.buffer[y * bm.pitch + x];
        // Glyphs whose FreeType bitmap holds no ink at all are not compared, so their image may be
        // empty.
        if (bitmap_ink == 0) continue;
        ASSERT_FALSE(image->is_empty()) << name << " " << size << " U+" << std::hex << c << " dropped";
        const std::vector<uint8_t> px = texture_pixels(*image);
        ASSERT_FALSE(px.empty());
        // The bitmap's top-left corner from the pen, in the image.
        const int y0 = int(-offset.y) - slot->bitmap_top;
        const int bx0 = slot->bitmap_left + int(-offset.x);
        long ink = 0;
        for (unsigned y = 0; y < image->get_height(); ++y) {
          for (unsigned x = 0; x < image->get_width(); ++x) {
            const int bx = int(x) - bx0;
            const int by = int(y) - y0;
            uint8_t want = 0;
            // Image pixels outside FreeType's bitmap must be zero.
            if (bx >= 0 && by >= 0 && bx < int(bm.width) && by < int(bm.rows)) want = bm.buffer[by * bm.pitch + bx];
            const uint8_t* p = &px[(size_t(y) * image->get_pitch() + x) * 4];
            // All four channels equal the coverage, which is white premultiplied by alpha.
            ASSERT_TRUE(p[0] == want && p[1] == want && p[2] == want && p[3] == want)
                << name << " " << size << " U+" << std::hex << c << std::dec << " at " << x << "," << y;
            ink += want;
          }
        }
        // Ink that fell outside the image never enters `ink`, so a smaller sum means the image cut
        // part of the bitmap.
        ASSERT_EQ(ink, bitmap_ink) << name << " " << size << " U+" << std::hex << c << " cut";
        ++checked;
      }
      EXPECT_GT(checked, 300);
    }
  }
}

TEST_F(DrawTest, BitmapGlyphsGlyphZeroAndTheCaches) {
  open(64, 64);
  Oracle oracle(TERMINUS_PATH, 16);
  // y_ppem is in 26.6 fixed point, hence the division by 64; multiplying by 64 at 72 dpi gives the
  // oracle that same strike back.
  const float size = float(oracle.face()->available_sizes[0].y_ppem) / 64.0f;
  FT_Set_Char_Size(oracle.face(), 0, FT_F26Dot6(size * 64), 72, 72);
  Font* terminus = font(TERMINUS, size);
  nuv::wexa::Point offset;
  const unsigned ga = terminus->get_glyph_index('A');
  const Image* a = terminus->use_glyphs(*gc).use_glyph(ga, offset);
  ASSERT_FALSE(a->is_empty());
  ASSERT_EQ(FT_Load_Glyph(oracle.face(), ga, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT), 0);
  const FT_Bitmap& bm = oracle.face()->glyph->bitmap;
  const int x0 = oracle.face()->glyph->bitmap_left + int(-offset.x);
  const int y0 = int(-offset.y) - oracle.face()->glyph->bitmap_top;
  const std::vector<uint8_t> px = texture_pixels(*a);
  int set_bits = 0;
  for (unsigned y = 0; y < a->get_height(); ++y)
    for (unsigned x = 0; x < a->get_width(); ++x) {
      const int bx = int(x) - x0;
      const int by = int(y) - y0;
      // Mono bitmaps pack eight pixels per byte, high bit first. Column 10, for example, is byte 1
      // under the mask 0x20.
      const bool set = bx >= 0 && by >= 0 && bx < int(bm.width) && by < int(bm.rows) &&
                       (bm.buffer[by * bm.pitch + bx / 8] & (0x80 >> (bx % 8)));
      // The whole pixel is read as one word: all bytes 255 where the bit is set, else 0.
      const uint32_t v = *reinterpret_cast<const uint32_t*>(&px[(size_t(y) * a->get_pitch() + x) * 4]);
      ASSERT_EQ(v, set ? 0xFFFFFFFFu : 0u) << x << "," << y;
      set_bits += set;
    }
  EXPECT_GT(set_bits, 10);

  // Glyph 0 (the missing-glyph shape) gets a transparent image.
  Font* dejavu = font(DEJAVU, 20);
  const Image* missing = dejavu->use_glyphs(*gc).use_glyph(0, offset);
  // Glyph 0's image must read back as zero in every byte.
  for (uint8_t b : texture_pixels(*missing)) ASSERT_EQ(b, 0);

  // The same glyph twice renders once; another engine has its own cache.
  directx_test::t::start_recording();
  const unsigned gw = dejavu->get_glyph_index('W');
  const Image* w1 = dejavu->use_glyphs(*gc).use_glyph(gw, offset);
  // The second lookup returns the same Image pointer and creates no new texture.
  const Image* w2 = dejavu->use_glyphs(*gc).use_glyph(gw, offset);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(count_calls("CreateTexture"), 1);
  HWND other_window = d3d9_test::make_window(32, 32);
  {
    // The second engine lives in this scope, so it is destroyed before DestroyWindow removes its
    // window.
    DirectXEngine other(other_window);
    DirectXContext other_gc(&other);
    Font::Glyphs& other_glyphs = dejavu->use_glyphs(other_gc);
    // Glyph caches are kept per engine: the other context gets another Glyphs object and its own
    // texture.
    EXPECT_NE(&other_glyphs, &dejavu->use_glyphs(*gc));
    const Image* w3 = other_glyphs.use_glyph(gw, offset);
    EXPECT_NE(w3->get_texture(), w1->get_texture());
    EXPECT_EQ(w3->get_engine(), &other);
    EXPECT_EQ(count_calls("CreateTexture"), 2);
    FontManager::use_instance().release_engine(&other);  // no render-thread fonts here: nothing to drop
    // The other engine's glyphs are dropped while `other` still exists.
    dejavu->release_glyphs(&other);
  }
  DestroyWindow(other_window);
  directx_test::t::stop_recording();
  // The cache on the main engine holds glyph 0 and W; the W made on the other engine is not
  // counted there.
  EXPECT_EQ(dejavu->use_glyphs(*gc).get_count(), 2u);
}

TEST_F(DrawTest, StylesDrawTheirImagesInOrder) {
  open(120, 40);
  Font* f = font(DEJAVU, 16);
  const Color ink(1.0f, 0.2f, 0.4f, 0.6f);
  const Color back(1.0f, 0.0f, 0.0f, 0.0f);
  struct Case {
    int style;
    // Style 1 draws the back colour one pixel above and below, and style 2 also to the left and
    // right, before the ink draw.
    std::vector<nuv::wexa::Point> steps;  // offsets of the back-colour draws
  } cases[] = {
      {0, {}},
      {1, {{0, -1}, {0, 1}}},
      {2, {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    Scripture s;
    s.push_font(f);
    s.set_style(c.style);
    s.set_color(ink);
    s.set_back_color(back);
    s.insert(0, U"H");
    s.end_edit();
    LabelString label(s);
    CountingContext counting(engine.get());
    counting.set_size(Size(120, 40));
    // Clip, translation and drawing all happen inside one frame of the engine.
    frame([&] {
      counting.init_clip(Rect(0, 0, 120, 40));
      counting.translate(10, 30);
      label.draw(counting);
    });
    // One draw per back-colour offset plus the final ink draw, whose position is the one the
    // offsets are measured from.
    ASSERT_EQ(counting.draws.size(), c.steps.size() + 1) << c.style;
    const nuv::wexa::Point at = counting.draws.back().at;
    EXPECT_EQ(counting.draws.back().color, ink);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      EXPECT_EQ(counting.draws[k].color, back);
      EXPECT_EQ(counting.draws[k].at, nuv::wexa::Point(at.x + c.steps[k].x, at.y + c.steps[k].y));
    }
  }
}

TEST_F(DrawTest, SelectionsAndCarets) {
  open(120, 60);
  Font* f = font(COUSINE, 12);
  AreaString area;
  area.use_scripture().push_font(f);
  area.use_scripture().insert(0, U"abc def");
  area.update_scripture();
  area.set_size(Size(100, 50));
  // A selection from 3 to 1 draws as from 1 to 3; an empty one draws nothing.
  auto fills = [&](int first, int last) {
    directx_test::t::start_recording();
    directx_test::t::clear_recorded_calls();
    frame([&] {
      gc->set_clear_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
      gc->clear();
      area.draw_selection(*gc, first, last, Color(1.0f, 0.5f, 0.5f, 1.0f));
    });
    directx_test::t::stop_recording();
    return read_back_buffer().data;
  };
  // One fan for the clear, then one per cluster.
  const auto backwards = fills(3, 1);
  // The selection from 3 to 1 spans two clusters, "b" and "c", so two fans are drawn after the one
  // for the clear.
  EXPECT_EQ(count_calls("DrawPrimitiveUP"), 1 + 2);
  EXPECT_EQ(fills(1, 3), backwards);
  EXPECT_EQ(count_calls("DrawPrimitiveUP"), 1 + 2);
  const auto none = fills(2, 2);
  EXPECT_EQ(count_calls("DrawPrimitiveUP"), 1);
  // Only the clear is drawn, so the buffer differs from the two-cluster fill.
  EXPECT_NE(none, backwards);
  // The caret only without a selection.
  auto caret_draws = [&](int caret, int anchor) {
    directx_test::t::start_recording();
    directx_test::t::clear_recorded_calls();
    frame([&] { area.draw_caret(*gc, caret, anchor, Color(1.0f, 0.0f, 0.0f, 0.0f)); });
    directx_test::t::stop_recording();
    return count_calls("DrawPrimitiveUP");
  };
  // Caret equal to anchor means no selection, so one draw; with anchor 4 the caret is not drawn.
  EXPECT_EQ(caret_draws(2, 2), 1);
  EXPECT_EQ(caret_draws(2, 4), 0);
}

TEST_F(DrawTest, GoldenAreaWithSelectionCaretAndOutlinedLabel) {
  open(140, 110);
  Font* body = font(DEJAVU, 12);
  AreaString area;
  Scripture& s = area.use_scripture();
  s.push_font(body);
  s.set_color(Color(1.0f, 0.1f, 0.1f, 0.3f));
  s.insert_utf8(0, "The office fluffs its text into lines of one hundred pixels.");
  area.update_scripture();
  area.set_size(Size(100, 80));
  Scripture outlined;
  outlined.push_font(font(COUSINE, 16));
  outlined.set_style(Scripture::Style_OUTLINE);
  outlined.set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
  outlined.set_back_color(Color(1.0f, 0.0f, 0.4f, 0.0f));
  outlined.insert_utf8(0, "Outline");
  outlined.end_edit();
  LabelString label(outlined);
  bool overflow = true;
  frame([&] {
    gc->set_clear_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    gc->clear();
    gc->save();
    gc->translate(10, 6);
    area.draw_selection(*gc, 4, 10, Color(1.0f, 0.7f, 0.8f, 1.0f));
    // draw returns true on overflow; the text must fit within the 100 by 80 area.
    overflow = area.draw(*gc);
    area.draw_caret(*gc, 22, 22, Color(1.0f, 0.8f, 0.0f, 0.0f));
    gc->restore();
    gc->save();
    gc->translate(12, 100);
    label.draw(*gc);
    gc->restore();
  });
  EXPECT_FALSE(overflow);
  EXPECT_EQ(area.use_typesetter().get_lines().size(), 4u);
  // The back buffer is compared with the stored image named "area_and_label".
  EXPECT_TRUE(d3d9_test::matches_golden(read_back_buffer(), "area_and_label"));
}
