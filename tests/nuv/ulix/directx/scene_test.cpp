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
#include "scene.h"

namespace directx_test {
namespace {

using nuv::ulix::Image;
using nuv::ulix::SprungImage;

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
