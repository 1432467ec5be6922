// Wild values as scripts can hand them (NaN, infinities, huge and negative
// sizes) through every drawing operation, caches and nine cells: nothing
// crashes, every frame ends, and nothing is drawn outside the clip.
#include <random>

#include "engine_fixture.h"
#include "nuv/ulix/directx/Cache.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace directx_test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Runs more rounds under AddressSanitizer, which reports out-of-bounds accesses that would
// otherwise pass unnoticed.
constexpr int kRounds = 1500;
#else
constexpr int kRounds = 200;
#endif

using nuv::ulix::Cache;
using nuv::ulix::Image;
using nuv::ulix::SprungImage;

// Seeded generator of hostile floats. A fixed seed replays the same sequence on every run, so a
// failing round can be reached again by its number.
class Wild {
 public:
  explicit Wild(uint32_t seed) : _rng(seed) {}
  float value() {
    // Half the values are extreme, one tenth each: NaN, +infinity, -infinity, ±1e30 or ±3e9. The
    // other half are ordinary, in [-40, 100).
    switch (pick(10)) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return -std::numeric_limits<float>::infinity();
      case 3: return pick(2) ? 1e30f : -1e30f;
      case 4: return pick(2) ? 3e9f : -3e9f;
      default: return std::uniform_real_distribution<float>(-40.f, 100.f)(_rng);
    }
  }
  // Alpha is wild one time in four and otherwise lies in [0, 1].
  float alpha() { return pick(4) == 0 ? value() : std::uniform_real_distribution<float>(0.f, 1.f)(_rng); }
  Rect rect() { return Rect(value(), value(), value(), value()); }
  Point point() { return Point(value(), value()); }
  // Only the second component always takes the full wild range; the other three mostly stay in [0,
  // 1].
  Color color() { return Color(alpha(), value(), alpha(), alpha()); }
  // Uniform in [0, n-1]; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }

 private:
  std::mt19937 _rng;
};

TEST_F(EngineTest, WildValuesDrawSafelyInsideTheClip) {
  // Under the powers-of-two profile, repeated images are tiled by hand, so the wild rectangles
  // also exercise the tile loop.
  t::set_caps_profile(t::CapsProfile::kPow2Only);
  open(64, 64);
  const Image images[] = {Image(*gc, load_picture("odd10x6.png"), 1, 1, 0),
                          Image(*gc, load_picture("odd10x6.png"), 1, 0, 1),
                          Image(*gc, load_picture("tile16.png"), 0, 1, 0)};
  const SprungImage sprung(*gc, load_picture("tile16.png"), Rect(4, 4, 8, 8), 1, 1, 0);
  Cache cache(*gc, 1, 0, 0);
  Wild wild(20261214);
  for (int round = 0; round < kRounds; ++round) {
    frame([&] {
      gc->set_clear_color(Color(1.f, 0.f, 0.f, 0.f));
      gc->set_blend_mode_copy();
      // Copy mode paints the whole target first, so every pixel outside the clip has a known value
      // to check.
      gc->fill_rect(Rect(0, 0, 64, 64));
      gc->set_blend_mode_normal();
      gc->save();
      // All wild operations run inside this clip and its save/restore; no wild clip or translate
      // may widen it.
      gc->clip(Rect(16, 16, 32, 32));
      for (int op = 0; op < 12; ++op) {
        // pick(14) gives 0..13, and 13 falls to the default, a quad-mapped image draw.
        switch (wild.pick(14)) {
          case 0: gc->translate(wild.value(), wild.value()); break;
          case 1: gc->clip(wild.rect()); break;
          case 2: gc->set_alpha(wild.alpha()); break;
          case 3: gc->set_fill_color(wild.color()); gc->fill_rect(wild.rect()); break;
          case 4: gc->fill_quad(Quad(wild.point(), wild.point(), wild.point(), wild.point())); break;
          case 5: {
            nuv::wexa::Path path;
            path.move_to(wild.point());
            for (int i = 0; i < 4; ++i) path.line_to(wild.point());
            gc->fill_path(path);
            break;
          }
          case 6: gc->draw_image_rect(images[wild.pick(3)], wild.rect()); break;
          case 7: gc->draw_image_rect_color(images[wild.pick(3)], wild.rect(), wild.color()); break;
          case 8: gc->draw_image_point(images[wild.pick(3)], wild.point()); break;
          case 9: gc->draw_sprung_image(sprung, wild.rect()); break;
          case 10: gc->draw_sprung_image_color(sprung, wild.rect(), wild.color()); break;
          case 11: gc->set_blend_mode_add(); gc->clear(); gc->set_blend_mode_normal(); break;
          case 12: {
            // The cache gets wild sizes, including NaN and negative ones, and is still drawn
            // afterwards.
            cache.resize(Size(wild.value(), wild.value()));
            cache.invalidate_rect(wild.rect());
            cache.save();
            cache.set_fill_color(wild.color());
            cache.fill_rect(wild.rect());
            cache.restore();
            gc->draw_image_point(cache.get_image(), wild.point());
            break;
          }
          default: gc->draw_image_quad(images[wild.pick(3)], Quad(wild.point(), wild.point(), wild.point(),
                                                                  wild.point()), Quad(images[0]));
        }
      }
      gc->restore();
    });
    const t::Frame shown = t::presented(hwnd);
    ASSERT_EQ(shown.width, 64);
    // Every pixel outside the 32 x 32 clip at (16,16) must still hold the backdrop. The first
    // stray pixel stops the test and reports the round and position.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (x < 16 || x >= 48 || y < 16 || y >= 48) {
          ASSERT_EQ(shown.at(x, y), 0xFF000000u) << round << ": " << x << "," << y;
        }
  }
}

}  // namespace
}  // namespace directx_test
