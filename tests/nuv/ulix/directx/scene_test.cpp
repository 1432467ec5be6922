// One scene drawn through DirectXContext on the software device and compared
// with a golden picture (colour beside alpha); the same picture must come out
// under the three capability profiles, so wrap addressing and tiling by hand
// (point filtering) give the same pixels inside their rectangles.
#include <cmath>
#include <cstring>
#include <ostream>

#include "engine_fixture.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace directx_test {
namespace {

using nuv::ulix::Image;
using nuv::ulix::SprungImage;

void draw_scene(DirectXContext& gc, const Bitmap& tile, const Bitmap& odd) {
  gc.set_clear_color(Color(1.f, 1.f, 1.f, 1.f));
  gc.clear();

  // Clipped and translated fills: only (4, 4, 20, 12) shows red.
  gc.save();
  gc.translate(4, 4);
  gc.clip(Rect(0, 0, 20, 12));
  gc.set_fill_color(Color(1.f, 0.9f, 0.1f, 0.1f));
  gc.fill_rect(Rect(-5, -5, 40, 40));
  gc.translate(10, 6);
  gc.set_fill_color(Color(1.f, 0.1f, 0.1f, 0.6f));
  gc.fill_rect(Rect(0, 0, 20, 20));  // clipped at the old clip's far corner
  gc.restore();

  // Alpha steps, one blue box each: 1/255 draws nothing, the next float
  // draws, 0.997 keeps the colour, 0.5 halves its alpha.
  const float steps[] = {0.003921569f, std::nextafter(0.003921569f, 1.0f), 0.997f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    gc.save();
    gc.set_alpha(steps[i]);
    gc.set_fill_color(Color(1.f, 0.f, 0.2f, 1.f));
    gc.fill_rect(Rect(28.f + 7 * i, 4, 6, 12));
    gc.restore();
  }

  // Coloured images multiply the colour's alpha by the state's.
  const Image tile_image(gc, tile, 0, 0, 0);
  gc.draw_image_rect_color(tile_image, Rect(58, 2, 16, 16), Color(0.5f, 1.f, 1.f, 1.f));
  gc.save();
  gc.set_alpha(0.5f);
  gc.draw_image_rect_color(tile_image, Rect(76, 2, 16, 16), Color(0.5f, 1.f, 1.f, 1.f));
  gc.draw_image_point(tile_image, Point(94, 2));
  gc.restore();
  gc.draw_image_quad(tile_image, Quad(Point(112, 2), Point(126, 6), Point(122, 18), Point(110, 14)),
                     Quad(tile_image));

  // The seven blend modes over one base colour.
  for (int mode = 0; mode < 7; ++mode) {
    const float x = 4.f + 17 * mode;
    gc.set_fill_color(Color(1.f, 0.6f, 0.3f, 0.8f));
    gc.fill_rect(Rect(x, 22, 14, 14));
    gc.save();
    switch (mode) {
      case 0: gc.set_blend_mode_normal(); break;
      case 1: gc.set_blend_mode_multiply(); break;
      case 2: gc.set_blend_mode_screen(); break;
      case 3: gc.set_blend_mode_copy(); break;
      case 4: gc.set_blend_mode_add(); break;
      case 5: gc.set_blend_mode_max(); break;
      case 6: gc.set_blend_mode_min(); break;
    }
    gc.set_fill_color(Color(0.6f, 1.f, 0.5f, 0.1f));
    gc.fill_rect(Rect(x + 4, 26, 10, 10));
    gc.restore();
  }

  // A path filled as one fan.
  nuv::wexa::Path path;
  path.move_to(Point(16, 40));
  path.line_to(Point(28, 50));
  path.line_to(Point(24, 62));
  path.line_to(Point(8, 62));
  path.line_to(Point(4, 50));
  path.close();
  gc.set_fill_color(Color(1.f, 0.2f, 0.6f, 0.2f));
  gc.fill_path(path);

  // clear in a translated, clipped context at alpha 0.5.
  gc.save();
  gc.translate(32, 40);
  gc.clip(Rect(0, 0, 16, 22));
  gc.set_alpha(0.5f);
  gc.set_clear_color(Color(0.8f, 0.f, 0.f, 1.f));
  gc.clear();
  gc.restore();

  // A picture stretched, repeated on one axis and on both.
  const Image odd_stretched(gc, odd, 0, 0, 0);
  gc.draw_image_rect(odd_stretched, Rect(52, 40, 25, 9));
  const Image tile_across(gc, tile, 1, 0, 0);
  gc.draw_image_rect(tile_across, Rect(80, 40, 44, 10));
  const Image odd_both(gc, odd, 1, 1, 0);
  gc.draw_image_rect(odd_both, Rect(52, 52, 72, 15));

  // Nine cells, the edges and centre repeated.
  const SprungImage sprung(gc, tile, Rect(4, 4, 8, 8), 1, 1, 0);
  gc.draw_sprung_image(sprung, Rect(4, 68, 62, 26));
  gc.draw_sprung_image_color(sprung, Rect(70, 70, 30, 22), Color(0.6f, 0.4f, 1.f, 0.4f));
  const SprungImage stretched(gc, tile, Rect(4, 4, 8, 8), 0, 0, 0);
  gc.draw_sprung_image(stretched, Rect(104, 70, 20, 24));
}

TEST_F(EngineTest, GoldenSceneUnderEveryProfile) {
  const Bitmap tile = load_picture("tile16.png");
  const Bitmap odd = load_picture("odd10x6.png");
  for (auto profile : {t::CapsProfile::kFullNonPow2, t::CapsProfile::kConditionalNonPow2, t::CapsProfile::kPow2Only}) {
    SCOPED_TRACE(int(profile));
    TearDown();
    SetUp();
    t::set_caps_profile(profile);
    open(128, 96);
    frame([&] { draw_scene(*gc, tile, odd); });
    // What the window shows (the powers-of-two profile cannot read back a
    // 128 x 96 target).
    const t::Frame shown = t::presented(hwnd);
    ASSERT_EQ(shown.presents, 1u);
    Pixels p;
    p.width = shown.width;
    p.height = shown.height;
    p.data = shown.pixels;
    EXPECT_TRUE(d3d9_test::matches_golden(p, "scene"));
  }
}

}  // namespace
}  // namespace directx_test

namespace directx_test {
namespace {

// The textured fans of the recorded calls: destination x, width and source
// width of each.
struct Fan {
  float x, w, u;
  bool operator==(const Fan&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Fan& f) { return os << "{" << f.x << ", " << f.w << ", " << f.u << "}"; }

std::vector<Fan> textured_fans() {
  std::vector<Fan> fans;
  for (const auto& call : t::recorded_calls()) {
    if (call.method != "DrawPrimitiveUP" || call.data.size() != 4 * sizeof(DirectXEngine::TexVertex)) continue;
    DirectXEngine::TexVertex v[4];
    std::memcpy(v, call.data.data(), sizeof v);
    fans.push_back({v[0].x + 0.5f, v[1].x - v[0].x, v[1].u - v[0].u});
  }
  return fans;
}

TEST_F(EngineTest, RepeatsByTheSamplerOrTileByTile) {
  struct Case {
    t::CapsProfile profile;
    Rect clip;
    Rect rect;
    std::vector<Fan> fans;
  };
  using P = t::CapsProfile;
  const Case cases[] = {
      // Tiling by hand: three tiles at 0, 10 and 20, the last cut to the rectangle.
      {P::kPow2Only, Rect(0, 0, 64, 32), Rect(0, 0, 25, 10), {{0, 10, 0.625f}, {10, 10, 0.625f}, {20, 5, 0.3125f}}},
      {P::kConditionalNonPow2, Rect(0, 0, 64, 32), Rect(0, 0, 25, 10), {{0, 10, 1}, {10, 10, 1}, {20, 5, 0.5f}}},
      // Full support: one quad with a source width of 2.5 × u.
      {P::kFullNonPow2, Rect(0, 0, 64, 32), Rect(0, 0, 25, 10), {{0, 25, 2.5f}}},
      // Only the tiles that meet the clip are drawn, however wide the rectangle.
      {P::kPow2Only, Rect(0, 0, 64, 32), Rect(-1e9f, 0, 2e9f, 10),
       {{0, 10, 0.625f}, {10, 10, 0.625f}, {20, 10, 0.625f}, {30, 10, 0.625f},
        {40, 10, 0.625f}, {50, 10, 0.625f}, {60, 10, 0.625f}}},
      {P::kPow2Only, Rect(33, 0, 5, 32), Rect(3, 0, 100, 10), {{33, 10, 0.625f}}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    t::set_caps_profile(c.profile);
    open(64, 32);
    Image image(*gc, solid(10, 10, 255, 200, 100, 0), 1, 0, 0);
    t::start_recording();
    frame([&] {
      gc->clip(c.clip);
      gc->draw_image_rect(image, c.rect);
    });
    t::stop_recording();
    EXPECT_EQ(textured_fans(), c.fans) << int(c.profile) << " " << c.rect.x;
  }
}

TEST_F(EngineTest, StretchedOneTileAndMissingMiddleColumn) {
  t::set_caps_profile(t::CapsProfile::kPow2Only);
  open(64, 32);
  Bitmap bitmap = solid(10, 10, 255, 0, 0, 255);
  // Repeat modes (0, 0) with a tile flag cannot come from set_uv; an image
  // repeating only down is tiled by hand and stretched across.
  Image down(*gc, bitmap, 0, 1, 0);
  ASSERT_TRUE(down.get_tile_x());
  t::start_recording();
  frame([&] { gc->draw_image_rect(down, Rect(2, 0, 30, 25)); });
  t::stop_recording();
  EXPECT_EQ(textured_fans(), (std::vector<Fan>{{2, 30, 0.625f}, {2, 30, 0.625f}, {2, 30, 0.625f}}));
  // A nine-cell image whose middle column is 0 wide draws its outer columns.
  const SprungImage sprung(*gc, load_picture("tile16.png"), Rect(4, 4, 8, 8), 0, 0, 0);
  t::clear_recorded_calls();
  t::start_recording();
  frame([&] { gc->draw_sprung_image(sprung, Rect(0, 0, 8, 20)); });
  t::stop_recording();
  const auto fans = textured_fans();
  ASSERT_EQ(fans.size(), 6u);
  for (const Fan& f : fans) EXPECT_TRUE(f.x == 0 || f.x == 4) << f;
}

}  // namespace
}  // namespace directx_test
