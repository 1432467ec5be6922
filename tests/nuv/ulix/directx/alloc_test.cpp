// After a warm-up frame, save, restore and drawing allocate nothing: popped
// states and the vertex arrays keep their storage.
#include "engine_fixture.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "counting_new.h"

namespace directx_test {
namespace {

using nuv::ulix::Image;
using nuv::ulix::SprungImage;

TEST_F(EngineTest, WarmFramesAllocateNothing) {
  // The frame runs under the caps profile with power-of-two textures only.
  t::set_caps_profile(t::CapsProfile::kPow2Only);
  open(64, 64);
  const Image image(*gc, load_picture("odd10x6.png"), 1, 1, 0);
  const SprungImage sprung(*gc, load_picture("tile16.png"), Rect(4, 4, 8, 8), 1, 1, 0);
  nuv::wexa::Path path;
  path.set_ellipse(Rect(4, 4, 30, 20));
  auto draw = [&] {
    ASSERT_TRUE(engine->begin());
    gc->init_clip(Rect(0, 0, 64, 64));
    gc->clear();
    // Each pass saves once more without restoring, so the state stack reaches depth 5. The loop at
    // the end pops all four saves, and the next frame starts from the same depth.
    for (int depth = 0; depth < 4; ++depth) {
      gc->save();
      gc->translate(1, 1);
      gc->mul_alpha(0.9f);
      gc->fill_path(path);
      gc->draw_image_rect(image, Rect(0, 30, 50, 20));
      gc->draw_sprung_image_color(sprung, Rect(20, 0, 40, 30), Color(0.5f, 1.f, 0.f, 0.f));
    }
    for (int depth = 0; depth < 4; ++depth) gc->restore();
    engine->end();
  };
  // The first frame is the warm-up and may allocate. Only the two frames after it are counted, and
  // together they must allocate nothing.
  draw();
  const long before = testsupport::allocation_count();
  draw();
  draw();
  EXPECT_EQ(testsupport::allocation_count() - before, 0);
}

}  // namespace
}  // namespace directx_test
