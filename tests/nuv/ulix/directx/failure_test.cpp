// Device calls that fail: textures, locks and the cache's surface copies.
// Nothing crashes; what has no texture draws nothing.
#include "engine_fixture.h"
#include "nuv/ulix/directx/Cache.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace directx_test {
namespace {

using nuv::ulix::Cache;
using nuv::ulix::Image;
using nuv::ulix::SprungImage;

int draws() {
  int n = 0;
  for (const auto& call : t::recorded_calls()) n += call.method == "DrawPrimitiveUP";
  return n;
}

TEST_F(EngineTest, ImagesWhoseTextureFailedDrawNothing) {
  open(32, 32);
  IDirect3DDevice9* device = engine->get_device();
  const size_t before = t::live_resources(device);
  struct Case {
    t::Call call;
    HRESULT result;
  };
  for (const Case& c : {Case{t::Call::kCreateTexture, E_OUTOFMEMORY}, Case{t::Call::kLockRect, D3DERR_INVALIDCALL}}) {
    t::inject_result(c.call, c.result, 1);
    Image image(*gc, solid(8, 8, 255, 255, 0, 0), 1, 1, 1);
    EXPECT_FALSE(image.is_empty());  // the record is there, without texture
    EXPECT_EQ(image.get_texture(), nullptr);
    EXPECT_EQ(t::live_resources(device), before);
    t::clear_recorded_calls();
    t::start_recording();
    frame([&] {
      gc->draw_image_point(image, Point(0, 0));
      gc->draw_image_rect_color(image, Rect(0, 0, 30, 30), Color(1.f, 1.f, 1.f, 1.f));
      gc->draw_image_quad(image, Quad(Rect(0, 0, 8, 8)), Quad(image));
    });
    t::stop_recording();
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ(read_back_buffer().at(2, 2), 0xFFFFFFFFu);
  }
  // A nine-cell image with a failed cell draws the others.
  t::inject_result(t::Call::kCreateTexture, E_OUTOFMEMORY, 1, 4);
  const SprungImage sprung(*gc, load_picture("tile16.png"), Rect(4, 4, 8, 8), 0, 0, 0);
  EXPECT_EQ(sprung.use_image(1, 1).get_texture(), nullptr);
  t::clear_recorded_calls();
  t::start_recording();
  frame([&] { gc->draw_sprung_image(sprung, Rect(0, 0, 20, 20)); });
  t::stop_recording();
  EXPECT_EQ(draws(), 8);
}

TEST_F(EngineTest, CacheWithoutTextureDrawsNothingAnywhere) {
  open(32, 32);
  t::inject_result(t::Call::kCreateTexture, E_OUTOFMEMORY, 1);
  Cache cache(*gc, 0, 0, 0);
  cache.resize(Size(8, 8));
  EXPECT_EQ(cache.get_image().get_texture(), nullptr);
  frame([&] {
    cache.set_fill_color(Color(1.f, 1.f, 0.f, 0.f));
    cache.fill_rect(Rect(0, 0, 8, 8));
    gc->draw_image_point(cache.get_image(), Point(0, 0));
  });
  // Not into the back buffer either.
  EXPECT_EQ(read_back_buffer().at(2, 2), 0xFFFFFFFFu);
  // The next resize to the same size makes the texture.
  cache.validate();
  cache.resize(Size(8, 8));
  EXPECT_NE(cache.get_image().get_texture(), nullptr);
  EXPECT_TRUE(cache.is_dirty());
}

TEST_F(EngineTest, CacheCopiesThatFailLeaveItWithoutTextureAndResetStillSucceeds) {
  struct Case {
    t::Call call;
    int skip;  // calls of that kind that work first
  };
  // The save's system-memory texture, its copy, the restore's render target
  // and its upload.
  const Case cases[] = {{t::Call::kCreateTexture, 0}, {t::Call::kGetRenderTargetData, 0},
                        {t::Call::kCreateTexture, 1}, {t::Call::kUpdateSurface, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    open(32, 32);
    Cache cache(*gc, 0, 0, 0);
    cache.resize(Size(8, 8));
    ASSERT_TRUE(engine->begin());
    cache.set_fill_color(Color(1.f, 0.f, 0.f, 1.f));
    cache.fill_rect(Rect(0, 0, 8, 8));
    cache.validate();
    engine->end();
    t::inject_result(c.call, E_FAIL, 1, c.skip);
    nuv_test::LogCapture log;
    t::lose_device_at_present(1, 0);
    engine->present();
    const auto lines = log.messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DirectXEngine:     OK") << int(c.call);
    EXPECT_EQ(cache.get_image().get_texture(), nullptr) << int(c.call);
    frame([&] { gc->draw_image_point(cache.get_image(), Point(0, 0)); });
    EXPECT_EQ(read_back_buffer().at(2, 2), 0xFFFFFFFFu);
    // Its owner's next resize makes a texture again and asks for a redraw.
    cache.resize(Size(8, 8));
    EXPECT_NE(cache.get_image().get_texture(), nullptr);
    EXPECT_TRUE(cache.is_dirty());
  }
}

TEST_F(EngineTest, UnbalancedRestoreIsIgnored) {
  open(32, 32);
  nuv_test::LogCapture log;
  frame([&] {
    gc->restore();
    gc->restore();
    gc->set_fill_color(Color(1.f, 0.f, 1.f, 0.f));
    gc->fill_rect(Rect(0, 0, 4, 4));
  });
  EXPECT_EQ(log.take().size(), 2u);
  EXPECT_EQ(read_back_buffer().at(1, 1), 0xFF00FF00u);
}

}  // namespace
}  // namespace directx_test
