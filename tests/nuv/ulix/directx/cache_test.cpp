// Render caches: sizes, dirty areas, drawing into a cache and from it, and
// their pixels across a lost device, a reset and a resize of the window.
#include "engine_fixture.h"
#include "nuv/ulix/directx/Cache.h"

namespace directx_test {
namespace {

using nuv::ulix::Cache;
using nuv::ulix::Image;

// A cache content a person can tell apart: red left half, translucent
// green right half.
void draw_content(Cache& cache, const Size& size) {
  cache.save();
  cache.clip(cache.get_dirty_rect());
  cache.clear();
  cache.set_fill_color(Color(1.f, 1.f, 0.f, 0.f));
  cache.fill_rect(Rect(0, 0, size.w / 2, size.h));
  cache.set_fill_color(Color(0.5f, 0.f, 1.f, 0.f));
  cache.fill_rect(Rect(size.w / 2, 0, size.w / 2, size.h));
  cache.validate();
  cache.restore();
}

TEST_F(EngineTest, CacheSizesRoundUpAndKeepTheirTexture) {
  open(32, 32);
  IDirect3DDevice9* device = engine->get_device();
  const size_t before = t::live_resources(device);
  Cache cache(*gc, 0, 0, 0);
  EXPECT_FALSE(cache.is_dirty());
  EXPECT_EQ(cache.get_clip(), Rect());
  cache.resize(Size(10.2f, 5.0f));
  EXPECT_EQ(cache.use_impl().get_size(), Size(11, 5));
  EXPECT_TRUE(cache.is_dirty());
  EXPECT_EQ(cache.get_dirty_rect(), Rect(0, 0, 11, 5));
  EXPECT_EQ(cache.get_clip(), Rect(0, 0, 10.2f, 5.0f));
  const Image first = cache.get_image();
  EXPECT_EQ(first.get_name(), std::string("DirectX Cache"));
  ASSERT_NE(first.get_texture(), nullptr);
  cache.validate();
  cache.resize(Size(10.9f, 4.1f));
  EXPECT_EQ(cache.get_image(), first);
  EXPECT_FALSE(cache.is_dirty());
  // A new size: a new texture, the old one stays with the copy.
  cache.resize(Size(12, 5));
  EXPECT_NE(cache.get_image(), first);
  EXPECT_NE(first.get_texture(), nullptr);
  EXPECT_TRUE(cache.is_dirty());
  cache.resize(Size(0, 5));
  EXPECT_TRUE(cache.get_image().is_empty());
  EXPECT_FALSE(cache.is_dirty());
  cache.invalidate();
  EXPECT_FALSE(cache.is_dirty());
  EXPECT_EQ(t::live_resources(device), before + 1);  // `first`
}

TEST_F(EngineTest, CacheSizesFromScriptsAreDefined) {
  open(16, 16);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Size& s : {Size(nan, 4), Size(inf, 4), Size(1e30f, 1e30f), Size(-3, 4), Size(5000, 2)}) {
    Cache cache(*gc, 1, 1, 1);
    cache.resize(s);
    // No texture of that size exists; the cache draws nothing and nothing
    // reaches the back buffer.
    EXPECT_EQ(cache.get_image().get_texture(), nullptr);
    t::start_recording();
    cache.fill_rect(Rect(0, 0, 4, 4));
    t::stop_recording();
    for (const auto& call : t::recorded_calls()) EXPECT_NE(call.method, "DrawPrimitiveUP");
    t::clear_recorded_calls();
  }
}

TEST_F(EngineTest, InvalidatedRectanglesUnite) {
  open(16, 16);
  Cache cache(*gc, 0, 0, 0);
  cache.invalidate_rect(Rect(0, 0, 4, 4));  // no size yet
  EXPECT_FALSE(cache.is_dirty());
  cache.resize(Size(20, 10));
  cache.validate();
  EXPECT_EQ(cache.get_dirty_rect(), Rect());
  cache.invalidate_rect(Rect(30, 0, 5, 5));
  EXPECT_FALSE(cache.is_dirty());
  cache.invalidate_rect(Rect(2, 2, 4, 4));
  cache.invalidate_rect(Rect(4, 3, 6, 2));
  EXPECT_TRUE(cache.is_dirty());
  EXPECT_EQ(cache.get_dirty_rect(), Rect(2, 2, 8, 4));
  cache.invalidate_rect(Rect(18, 8, 10, 10));
  EXPECT_EQ(cache.get_dirty_rect(), Rect(2, 2, 18, 8));
  cache.invalidate_rect(Rect(std::numeric_limits<float>::quiet_NaN(), 0, 1, 1));
  EXPECT_EQ(cache.get_dirty_rect(), Rect(2, 2, 18, 8));
  cache.invalidate();
  EXPECT_EQ(cache.get_dirty_rect(), Rect(0, 0, 20, 10));
}

class CacheLossTest : public EngineTest {
 protected:
  // Draws both caches' images side by side and reads the back buffer.
  Pixels show(Cache& a, Cache& b) {
    Pixels p;
    frame([&] {
      gc->set_clear_color(Color(1.f, 1.f, 1.f, 1.f));
      gc->clear();
      gc->draw_image_point(a.get_image(), Point(2, 2));
      gc->draw_image_point(b.get_image(), Point(2, 12));
      p = read_back_buffer();
    });
    return p;
  }
};

TEST_F(CacheLossTest, CachesKeepTheirPixelsAcrossLossAndReset) {
  for (auto profile : {t::CapsProfile::kFullNonPow2, t::CapsProfile::kPow2Only}) {
    TearDown();
    SetUp();
    t::set_caps_profile(profile);
    open(32, 32);
    Cache a(*gc, 0, 0, 0);
    Cache b(*gc, 0, 0, 0);
    a.resize(Size(12, 6));
    b.resize(Size(7.5f, 8));
    ASSERT_TRUE(engine->begin());
    draw_content(a, Size(12, 6));
    draw_content(b, Size(8, 8));
    engine->end();
    const Pixels before = show(a, b);
    EXPECT_EQ(before.at(3, 3), 0xFFFF0000u);
    EXPECT_EQ(before.at(13, 3), 0xFF80FF80u);  // half green over white
    EXPECT_EQ(before.at(3, 13), 0xFFFF0000u);

    nuv_test::LogCapture log;
    t::lose_device_at_present(1, 0);
    show(a, b);  // this present loses the device and resets it
    const auto lines = log.messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DirectXEngine:     OK");  // Reset had every DEFAULT texture back
    EXPECT_FALSE(engine->is_lost());
    EXPECT_FALSE(a.is_dirty());
    EXPECT_FALSE(b.is_dirty());
    EXPECT_EQ(show(a, b), before) << d3d9_test::first_difference(show(a, b), before);
    // A resize of the window saves and restores them too.
    engine->resize(64, 32);
    gc->set_size(Size(64, 32));
    width = 64;
    EXPECT_FALSE(engine->is_lost());
    const Pixels resized = show(a, b);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(resized.at(x, y), before.at(x, y)) << x << "," << y;
  }
}

TEST_F(EngineTest, CacheDrawsNothingBeforeItsFirstResize) {
  open(16, 16);
  Cache cache(*gc, 0, 0, 0);
  t::start_recording();
  ASSERT_TRUE(engine->begin());
  cache.set_fill_color(Color(1.f, 1.f, 0.f, 0.f));
  cache.fill_rect(Rect(0, 0, 8, 8));
  cache.clear();
  cache.clear_dirty();
  engine->end();
  t::stop_recording();
  for (const auto& call : t::recorded_calls()) EXPECT_NE(call.method, "DrawPrimitiveUP");
  EXPECT_EQ(&cache.use_engine(), engine.get());
}

}  // namespace
}  // namespace directx_test
