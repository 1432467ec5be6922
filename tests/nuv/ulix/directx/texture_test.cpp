// Texture sizes, extents and tile flags over the three capability profiles,
// image copies and their textures, the nine-part cut and Cropper.
#include <cstring>
#include <new>

#include "engine_fixture.h"
#include "nuv/ulix/directx/Cropper.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace directx_test {
namespace {

using nuv::ulix::Cropper;
using nuv::ulix::Image;
using nuv::ulix::SprungImage;
using nuv::ulix::TextureOptions;

// Gives the short label used in trace and failure messages; any profile other than the two
// non-power-of-two ones prints as "pow2".
const char* profile_name(t::CapsProfile p) {
  switch (p) {
    case t::CapsProfile::kFullNonPow2: return "full";
    case t::CapsProfile::kConditionalNonPow2: return "conditional";
    default: return "pow2";
  }
}

// Each case runs a fresh engine under one profile, sizes an image, sets its repeat options, then
// compares texture size, pitch, u and v, tile flags and warnings. On the power-of-two profile a
// 100 × 50 picture pads to a 128 × 64 texture, so u = 100 / 128 = 0.78125 and v = 50 / 64 =
// 0.78125; the other profiles keep the picture's own size with u = v = 1.
TEST_F(EngineTest, TextureSizesExtentsAndTileFlagsFollowTheProfile) {
  using P = t::CapsProfile;
  struct Case {
    P profile;
    unsigned w, h;
    int rx, ry;
    unsigned tex_w, tex_h, pitch;
    float u, v;
    bool tile_x, tile_y;
    std::vector<std::string> logged;
  };
  const std::string rx_line = "Repeat X requested for 'pic', but width is not a power of two";
  const std::string ry_line = "Repeat Y requested for 'pic', but height is not a power of two";
  // The pitch column is the width rounded up to a power of two but never below 32 (1 → 32, 10 →
  // 32, 33 → 64), and 0 for a zero width. A repeat warning appears only where a repeated side is
  // not a power of two and the profile is not the full non-power-of-two one.
  const Case cases[] = {
      {P::kPow2Only, 100, 50, 0, 0, 128, 64, 128, 0.78125f, 0.78125f, false, false, {}},
      {P::kPow2Only, 100, 50, 1, 0, 128, 64, 128, 0.78125f, 0.78125f, true, true, {rx_line}},
      {P::kPow2Only, 100, 50, 1, 1, 128, 64, 128, 0.78125f, 0.78125f, true, true, {rx_line, ry_line}},
      {P::kPow2Only, 128, 64, 1, 0, 128, 64, 128, 1, 1, false, true, {}},
      {P::kPow2Only, 64, 32, 1, 1, 64, 32, 64, 1, 1, false, false, {}},
      {P::kPow2Only, 1, 1, 0, 0, 1, 1, 32, 1, 1, false, false, {}},
      {P::kPow2Only, 33, 5, 0, 0, 64, 8, 64, 0.515625f, 0.625f, false, false, {}},
      {P::kConditionalNonPow2, 100, 50, 0, 0, 100, 50, 128, 1, 1, false, false, {}},
      {P::kConditionalNonPow2, 100, 50, 1, 0, 100, 50, 128, 1, 1, true, true, {rx_line}},
      {P::kConditionalNonPow2, 64, 32, 1, 1, 64, 32, 64, 1, 1, false, false, {}},
      {P::kConditionalNonPow2, 33, 1, 0, 0, 33, 1, 64, 1, 1, false, false, {}},
      {P::kFullNonPow2, 100, 50, 1, 1, 100, 50, 128, 1, 1, false, false, {}},
      {P::kFullNonPow2, 10, 10, 1, 0, 10, 10, 32, 1, 1, false, false, {}},
      {P::kFullNonPow2, 0, 7, 0, 0, 0, 7, 0, 0, 1, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(profile_name(c.profile)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                 " repeat " + std::to_string(c.rx) + std::to_string(c.ry));
    // Resets the test device layer before switching the profile, so no state from the previous
    // case reaches this engine.
    t::reset();
    t::set_caps_profile(c.profile);
    HWND window = d3d9_test::make_window(16, 16);
    {
      // Engine, image and log capture live in this inner block, so they are gone before the window
      // is destroyed below.
      DirectXEngine e(window);
      Image image;
      image.set_name("pic");
      nuv_test::LogCapture log;
      e.set_texture_size(image, c.w, c.h);
      e.set_uv(image, TextureOptions{c.rx, c.ry, 1});
      EXPECT_EQ(image.get_tex_width(), c.tex_w);
      EXPECT_EQ(image.get_tex_height(), c.tex_h);
      EXPECT_EQ(image.get_pitch(), c.pitch);
      // With a zero width u is not compared; v is still checked, against 1 for the height of 7.
      if (c.w) {
        EXPECT_EQ(image.get_u(), c.u);
      }
      EXPECT_EQ(image.get_v(), c.v);
      EXPECT_EQ(image.get_tile_x(), c.tile_x);
      EXPECT_EQ(image.get_tile_y(), c.tile_y);
      const auto entries = log.take();
      std::vector<std::string> messages;
      for (const auto& entry : entries) {
        messages.push_back(entry.message);
        EXPECT_EQ(entry.level, 5);
        // Every captured warning must come from the engine, at level 5, with a source beginning
        // "directx/DirectXEngine, ".
        EXPECT_EQ(entry.source.rfind("directx/DirectXEngine, ", 0), 0u) << entry.source;
      }
      EXPECT_EQ(messages, c.logged);
    }
    DestroyWindow(window);
  }
}

// The constructor with repeat 1, 1 on a 10 × 6 bitmap under the power-of-two profile logs both
// warnings, naming the image "an unnamed image" where a quoted name would stand, and still turns
// tiling on.
TEST_F(EngineTest, UnnamedImagesAreNamedSoInTheRepeatLines) {
  t::set_caps_profile(t::CapsProfile::kPow2Only);
  open(16, 16);
  nuv_test::LogCapture log;
  Image image(*gc, solid(10, 6, 255, 255, 0, 0), 1, 1, 0);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                "Repeat X requested for an unnamed image, but width is not a power of two",
                                "Repeat Y requested for an unnamed image, but height is not a power of two"}));
  EXPECT_TRUE(image.get_tile_x());
}

// Each profile's engine logs a "DirectX strategy :" header followed by one indented line per
// non-power-of-two feature it supports; only those lines are kept from the log, so other messages
// cannot disturb the comparison.
TEST_F(EngineTest, StrategyFollowsTheProfile) {
  using P = t::CapsProfile;
  struct Case {
    P profile;
    bool npot, npot_repeat;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {P::kFullNonPow2, true, true, {"DirectX strategy :", "  Support NPOT", "  Support NPOT for REPEAT"}},
      {P::kConditionalNonPow2, true, false, {"DirectX strategy :", "  Support NPOT"}},
      {P::kPow2Only, false, false, {"DirectX strategy :"}},
  };
  for (const Case& c : cases) {
    t::reset();
    t::set_caps_profile(c.profile);
    HWND window = d3d9_test::make_window(16, 16);
    // The capture is opened before the engine exists, so the lines logged while it is constructed
    // are seen.
    nuv_test::LogCapture log;
    {
      DirectXEngine e(window);
      EXPECT_EQ(e.has_npot(), c.npot);
      EXPECT_EQ(e.has_npot_repeat(), c.npot_repeat);
      EXPECT_GT(e.get_available_texture_memory(), 0u);
    }
    std::vector<std::string> strategy;
    for (const auto& m : log.messages())
      if (m.rfind("DirectX strategy", 0) == 0 || m.rfind("  Support", 0) == 0) strategy.push_back(m);
    EXPECT_EQ(strategy, c.logged) << profile_name(c.profile);
    DestroyWindow(window);
  }
}

// An image drawn 1:1 at whole pixels shows its bitmap exactly, on each profile.
TEST_F(EngineTest, ImagesUploadTheirPixelsRowByRow) {
  for (auto profile : {t::CapsProfile::kFullNonPow2, t::CapsProfile::kConditionalNonPow2, t::CapsProfile::kPow2Only}) {
    SCOPED_TRACE(profile_name(profile));
    // Tearing down and setting up the fixture again gives each profile its own engine and window.
    TearDown();
    SetUp();
    t::set_caps_profile(profile);
    open(32, 16);
    const Bitmap bitmap = load_picture("odd10x6.png");
    Image image(*gc, bitmap, 0, 0, 0);
    ASSERT_FALSE(image.is_empty());
    frame([&] {
      gc->set_clear_color(Color(0.f, 0.f, 0.f, 0.f));
      gc->clear();
      gc->set_blend_mode_copy();
      gc->draw_image_point(image, Point(3, 5));
    });
    const Pixels p = read_back_buffer();
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const auto& px = *bitmap.get_pixel_ptr(x, y);
        // Packs the bitmap pixel in the A, R, G, B order the back buffer is read in, so alpha 255,
        // red 16, green 32, blue 48 becomes 0xFF102030.
        const uint32_t expected = uint32_t(px.a) << 24 | uint32_t(px.r) << 16 | uint32_t(px.g) << 8 | px.b;
        ASSERT_EQ(p.at(3 + x, 5 + y), expected) << x << ", " << y;
      }
    // The columns just left (x = 2) and just right (x = 3 + 10 = 13) of the image must keep the
    // cleared transparent black.
    EXPECT_EQ(p.at(2, 5), 0u);
    EXPECT_EQ(p.at(13, 5), 0u);
  }
}

TEST_F(EngineTest, CopiesShareOneTextureUntilTheLastGoes) {
  open(16, 16);
  IDirect3DDevice9* device = engine->get_device();
  // Counts the device's live resources first, so the checks below measure only what these images
  // add.
  const size_t before = t::live_resources(device);
  auto first = std::make_unique<Image>(*gc, solid(4, 4, 255, 0, 0, 255), 0, 0, 1);
  EXPECT_EQ(t::live_resources(device), before + 1);
  // A copy shares the texture record instead of creating another resource, raising its reference
  // count to 2.
  Image copy(*first);
  EXPECT_EQ(copy, *first);
  EXPECT_EQ(copy.get_shared_texture()->ref_count, 2);
  // Destroying the first holder drops the count to 1 but keeps the resource alive.
  first.reset();
  EXPECT_EQ(t::live_resources(device), before + 1);
  EXPECT_EQ(copy.get_shared_texture()->ref_count, 1);
  // Self-assignment (same record) changes nothing but the engine.
  Image& alias = copy;
  copy = alias;
  EXPECT_EQ(copy.get_shared_texture()->ref_count, 1);
  Image other;
  other = copy;
  EXPECT_EQ(copy.get_shared_texture()->ref_count, 2);
  // release drops this holder's share and returns the count left on the record (2 → 1); on an
  // already empty image it returns 0.
  EXPECT_EQ(other.release(), 1);  // other is empty now
  EXPECT_TRUE(other.is_empty());
  EXPECT_EQ(other.release(), 0);
  EXPECT_EQ(Image(), Image());
  // Assigning an empty image drops the last reference, so the device goes back to its starting
  // resource count.
  copy = Image();
  EXPECT_TRUE(copy.is_empty());
  EXPECT_EQ(t::live_resources(device), before);
}

// Both a bitmap whose pixels all have alpha 0 and a default bitmap give an empty image that still
// records the engine, with one level-3 warning from the image code.
TEST_F(EngineTest, FullyTransparentBitmapsGiveEmptyImages) {
  open(16, 16);
  for (const Bitmap& bitmap : {solid(8, 8, 0, 0, 0, 0), Bitmap()}) {
    nuv_test::LogCapture log;
    Image image(*gc, bitmap, 0, 0, 1);
    EXPECT_TRUE(image.is_empty());
    EXPECT_EQ(image.get_engine(), engine.get());
    const auto entries = log.take();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 3);
    EXPECT_EQ(entries[0].message, "Tried to load a fully transparent image.");
    EXPECT_EQ(entries[0].source.rfind("directx/Image, ", 0), 0u);
  }
}

// The way glyph images are made: sized by the engine, a buffer at its pitch,
// then the texture from it; and the pixel-buffer constructor.
TEST_F(EngineTest, TexturesFromBuffersAtThePitch) {
  // The power-of-two profile pads the 5 × 3 glyph to an 8 × 4 texture with a pitch of 32 pixels,
  // which the quad checks below rely on.
  t::set_caps_profile(t::CapsProfile::kPow2Only);
  open(32, 16);
  Image glyph;
  engine->set_texture_size(glyph, 5, 3);
  ASSERT_EQ(glyph.get_pitch(), 32u);
  uint8_t* buffer = DirectXEngine::allocate_pixels(uint64_t{glyph.get_pitch()} * glyph.get_tex_height());
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 5; ++c) std::memset(buffer + (r * glyph.get_pitch() + c) * 4, int(40 * (r + c)), 4);
  engine->create_texture(glyph, buffer, nuv::ulix::TextureOptions{0, 0, 0}, 1);
  ASSERT_NE(glyph.get_texture(), nullptr);
  EXPECT_EQ(glyph.get_engine(), engine.get());
  // The picture's texture quad covers its part of the padded texture.
  const Quad q(glyph);
  // The quad spans the picture's part of the texture: 5 / 8 = 0.625 across and 3 / 4 = 0.75 down.
  EXPECT_EQ(q.p0, Point(0, 0));
  EXPECT_EQ(q.p1, Point(0.625f, 0));
  EXPECT_EQ(q.p2, Point(0.625f, 0.75f));
  EXPECT_EQ(q.p3, Point(0, 0.75f));
  EXPECT_TRUE(q.is_rect() && q.is_parallelogram());
  const Image copy(*engine, buffer, 5, 0, 3, 0, 0, 0);
  // Read the texture back into a new buffer.
  Image back = copy;
  engine->download_pixels(back);
  ASSERT_NE(back.get_shared_texture()->pixels, nullptr);
  // The downloaded pixels must match the first three rows of the source buffer, each a full
  // 32-pixel pitch of four bytes.
  EXPECT_EQ(std::memcmp(back.get_shared_texture()->pixels, buffer, size_t{32} * 3 * 4), 0);
  frame([&] {
    gc->set_blend_mode_copy();
    gc->draw_image_point(glyph, Point(0, 0));
    gc->draw_image_point(copy, Point(8, 0));
  });
  const Pixels p = read_back_buffer();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      // Equal bytes in every channel read back as that byte repeated, e.g. 120 → 0x78787878.
      const uint32_t v = uint32_t(40 * (r + c)) * 0x01010101u;
      EXPECT_EQ(p.at(c, r), v);
      EXPECT_EQ(p.at(8 + c, r), v);
    }
  // An oversized request must throw std::bad_alloc rather than return a pointer.
  EXPECT_THROW(DirectXEngine::allocate_pixels(uint64_t{1} << 30), std::bad_alloc);
}

// The 8 × 4 source holds its own index x + 8y in the blue byte with full alpha. Cases cover a
// rectangle hanging off the left, one inside, one over the top-right corner, one wholly outside
// and an empty one. The piece always has the requested size and pixels outside the source come out
// with alpha 0; for x = −5, columns 0–4 lie outside and column 5 reads source column 0.
TEST(Cropper, CutsTheOverlapAndZeroesTheRest) {
  Bitmap source;
  source.resize(8, 4);
  for (int i = 0; i < 32; ++i) *source.get_pixel_ptr(i) = nuv::ulix::PixArgb{uint8_t(i), 0, 0, 255};
  struct Case {
    int x, y, w, h;
  };
  for (const Case& c : {Case{-5, 0, 10, 4}, Case{2, 1, 3, 2}, Case{6, -2, 5, 5}, Case{20, 0, 3, 3},
                        Case{0, 0, 0, 0}}) {
    Cropper cropper;
    cropper.set(c.x, c.y, c.w, c.h);
    Bitmap piece;
    cropper.crop(piece, source);
    ASSERT_EQ(piece.get_width(), c.w);
    ASSERT_EQ(piece.get_height(), c.h);
    for (int r = 0; r < c.h; ++r)
      for (int col = 0; col < c.w; ++col) {
        const int sx = col + c.x;
        const int sy = r + c.y;
        const bool inside = sx >= 0 && sx < 8 && sy >= 0 && sy < 4;
        const auto& px = *piece.get_pixel_ptr(col, r);
        EXPECT_EQ(px.a, inside ? 255 : 0) << c.x << " " << col << "," << r;
        if (inside) {
          EXPECT_EQ(px.b, sx + sy * 8);
        }
      }
  }
}

// SprungImage cuts the bitmap into three columns and three rows around the centre rectangle: left
// = x, middle = width, right = the rest, each truncated on its own. For Rect(4.7, 2, 6.9, 12) on
// 16 pixels the columns are 4, 6 and 4 (from 4.4), summing to 14; a side of size 0 gives an empty
// piece.
TEST_F(EngineTest, NinePartCutAlongTheCentre) {
  open(16, 16);
  const Bitmap bitmap = load_picture("tile16.png");
  struct Case {
    Rect centre;
    int cols[3];
    int rows[3];
    bool filled[3][3];
  };
  const Case cases[] = {
      {Rect(4, 4, 8, 8), {4, 8, 4}, {4, 8, 4}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {Rect(0, 0, 16, 16), {0, 16, 0}, {0, 16, 0}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {Rect(4.7f, 2, 6.9f, 12), {4, 6, 4}, {2, 12, 2}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {Rect(16, 16, 0, 0), {16, 0, 0}, {16, 0, 0}, {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SprungImage sprung(*gc, bitmap, c.centre, 1, 1, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(sprung.get_col_width(i), c.cols[i]);
      EXPECT_EQ(sprung.get_row_height(i), c.rows[i]);
    }
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) {
        const Image& piece = sprung.use_image(col, r);
        EXPECT_EQ(!piece.is_empty(), c.filled[r][col]) << col << "," << r;
        if (piece.is_empty()) continue;
        // Only the middle column repeats along x and only the middle row along y.
        EXPECT_EQ(piece.get_repeat_x(), col == 1 ? 1 : 0);
        EXPECT_EQ(piece.get_repeat_y(), r == 1 ? 1 : 0);
      }
    // Each side is truncated on its own, so the sum can fall short.
    EXPECT_EQ(sprung.get_width(), c.cols[0] + c.cols[1] + c.cols[2]);
    EXPECT_EQ(sprung.get_height(), c.rows[0] + c.rows[1] + c.rows[2]);
  }
  // A fully transparent corner is an empty piece that keeps its column width.
  Bitmap holed = bitmap;
  // Clearing the top-left 4 × 4 block makes that corner fully transparent.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) *holed.get_pixel_ptr(x, y) = nuv::ulix::PixArgb{};
  SprungImage sprung(*gc, holed, Rect(4, 4, 8, 8), 0, 0, 0);
  EXPECT_TRUE(sprung.use_image(0, 0).is_empty());
  EXPECT_FALSE(sprung.use_image(1, 0).is_empty());
  EXPECT_EQ(sprung.get_col_width(0), 4);
  // Layouts: the middle takes the rest of the truncated destination.
  int l, m, r;
  // The 30.9 destination width truncates to 30, so the middle gets 30 − 4 − 4 = 22.
  sprung.get_col_layout(Rect(0, 0, 30.9f, 10), l, m, r);
  EXPECT_EQ(l, 4);
  EXPECT_EQ(m, 22);
  EXPECT_EQ(r, 4);
  // A NaN height is expected to count as 0, leaving the middle at 0 − 4 − 4 = −8.
  sprung.get_row_layout(Rect(0, 0, 10, std::numeric_limits<float>::quiet_NaN()), l, m, r);
  EXPECT_EQ(m, -8);
  SprungImage copy = sprung;
  EXPECT_EQ(copy, sprung);
  // Clearing the copy's centre must make it compare unequal to the original.
  copy.clear_center();
  EXPECT_NE(copy, sprung);
  EXPECT_TRUE(SprungImage().is_empty());
}

}  // namespace
}  // namespace directx_test
