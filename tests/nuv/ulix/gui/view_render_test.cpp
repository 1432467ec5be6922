// The view's render record on the render thread and the software Direct3D 9
// device: the drawing engine's test scene (fills, blend modes, images and a
// path; ../directx/scene.h) through a view, paint requests redrawing their
// regions merged, a lost device, no device at all, and views leaving the
// render thread. Golden pictures are the drawing engine's, in
// ../directx/golden (VELBRIN_UPDATE_GOLDEN=1 rewrites them; look at them
// before committing); mismatches are written to the build folder.
#include <d3d9.h>

#include <atomic>
#include <utility>

#include "../../../platform/d3d9/d3d9_fixture.h"
#include "../directx/scene.h"
#include "log_capture.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/Color.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/directx/ViewImplDirectX.h"
#include "view_fixture.h"

namespace view_test {
namespace {

namespace t = win32test::d3d9;
using directx_test::SCENE_HEIGHT;
using directx_test::SCENE_WIDTH;

ulix::Bitmap load_picture(const std::string& name) {
  ulix::Bitmap bitmap;
  EXPECT_TRUE(ulix::ImageLoader::use_instance().load(bitmap, std::string(DATA_DIR) + "/" + name, true)) << name;
  return bitmap;
}

d3d9_test::Pixels shown(HWND hwnd) {
  const t::Frame frame = t::presented(hwnd);
  d3d9_test::Pixels p;
  p.width = frame.width;
  p.height = frame.height;
  p.data = frame.pixels;
  return p;
}

constexpr uint32_t RED = 0xFFFF0000;

bool inside(const std::vector<wexa::Rect>& rects, int x, int y) {
  for (const wexa::Rect& r : rects)
    if (r.is_inside(wexa::Point(float(x), float(y)))) return true;
  return false;
}

class ViewRender : public ViewTest {
 protected:
  // The scene until `red` is set, then red over whatever clip is given.
  void draw(ulix::GraphicContextInterface& gc) {
    if (red.load()) {
      gc.set_fill_color(ulix::Color(1.f, 1.f, 0.f, 0.f));
      gc.fill_rect(wexa::Rect(0, 0, float(SCENE_WIDTH), float(SCENE_HEIGHT)));
    } else {
      directx_test::draw_scene(gc, tile, odd);
    }
  }
  void invalidate_window(int x, int y, int w, int h) {
    const RECT r{x, y, x + w, y + h};
    InvalidateRect(child(), &r, FALSE);
    pump();
  }

  ulix::Bitmap tile = load_picture("tile16.png");
  ulix::Bitmap odd = load_picture("odd10x6.png");
  std::atomic<bool> red{false};
  Drawer drawer;
};

TEST_F(ViewRender, TheSceneShowsItsGoldenAndAPaintRedrawsItsRegionsMerged) {
  drawer._draw = [this](ulix::GraphicContextInterface& gc) { draw(gc); };
  ulix::View& view = open(SCENE_WIDTH, SCENE_HEIGHT);
  view.set_drawer(drawer);
  invalidate_window(0, 0, SCENE_WIDTH, SCENE_HEIGHT);
  frame();
  const d3d9_test::Pixels scene = shown(child());
  ASSERT_EQ(scene.width, SCENE_WIDTH);
  EXPECT_TRUE(d3d9_test::matches_golden(scene, "scene"));

  // One frame serves every request below: the paints of (10, 10, 20, 20)
  // and (15, 15, 20, 20) become one rectangle, (100, 70, 5, 5) a second;
  // an area outside the view adds nothing, a fractional one is rounded out.
  red.store(true);
  gate.hold();
  drawer.clear();
  invalidate_window(10, 10, 20, 20);
  invalidate_window(15, 15, 20, 20);
  invalidate_window(100, 70, 5, 5);
  video.invalidate(view, wexa::Rect(300, 10, 5, 5));
  video.invalidate(view, wexa::Rect(60.5f, 40.2f, 3, 3));
  gate.release();
  frame();
  const std::vector<wexa::Rect> expected = {wexa::Rect(10, 10, 25, 25), wexa::Rect(100, 70, 5, 5),
                                            wexa::Rect(60, 40, 4, 4)};
  EXPECT_EQ(drawer.clips(), expected);
  const d3d9_test::Pixels after = shown(child());
  ASSERT_EQ(after.width, SCENE_WIDTH);
  int changed = 0;
  for (int y = 0; y < SCENE_HEIGHT; ++y)
    for (int x = 0; x < SCENE_WIDTH; ++x) {
      const uint32_t want = inside(expected, x, y) ? RED : scene.at(x, y);
      if (after.at(x, y) != want && changed++ < 5) ADD_FAILURE() << "(" << x << ", " << y << ")";
    }
}

TEST_F(ViewRender, APaintWithoutUpdateRectangleInvalidatesNothing) {
  ulix::View& view = open(64, 48);
  view.set_drawer(drawer);
  frame();
  frame();
  drawer.clear();
  EXPECT_EQ(SendMessageW(child(), WM_PAINT, 0, 0), 1);
  frame();
  frame();
  EXPECT_TRUE(drawer.clips().empty());
}

TEST_F(ViewRender, AResizeReplacesThePendingRectanglesByTheWholeView) {
  ulix::View& view = open(64, 48);
  view.set_drawer(drawer);
  frame();
  gate.hold();
  drawer.clear();
  video.invalidate(view, wexa::Rect(1, 1, 2, 2));
  view.set_size(wexa::Size(50, 30));
  gate.release();
  frame();
  EXPECT_EQ(drawer.clips(), std::vector<wexa::Rect>{wexa::Rect(0, 0, 50, 30)});
  EXPECT_EQ(view.get_impl().use_render().get_size(), wexa::Size(50, 30));
}

// Shown pixels by colour: {count of `colour`, count of the others}.
std::pair<int, int> count_shown(HWND hwnd, uint32_t colour) {
  const d3d9_test::Pixels p = shown(hwnd);
  int same = 0;
  for (uint32_t v : p.data) same += v == colour;
  return {same, int(p.data.size()) - same};
}

// A reset clears the whole target to white: the frame after it draws the
// whole view, and a frame whose present lost the device is drawn again.
TEST_F(ViewRender, AfterALostDeviceIsResetEveryPixelShowsTheDrawersPicture) {
  std::atomic<uint32_t> colour{0xFFFF0000};
  drawer._draw = [&colour](ulix::GraphicContextInterface& gc) {
    const uint32_t c = colour.load();
    gc.set_fill_color(ulix::Color(1.f, float(c >> 16 & 0xFF) / 255.f, float(c >> 8 & 0xFF) / 255.f,
                                  float(c & 0xFF) / 255.f));
    gc.fill_rect(wexa::Rect(0, 0, 64, 48));
  };
  ulix::View& view = open(64, 48);
  view.set_drawer(drawer);
  invalidate_window(0, 0, 64, 48);
  frame();
  ASSERT_EQ(count_shown(child(), 0xFFFF0000), std::make_pair(64 * 48, 0));

  gate.hold();
  drawer.clear();
  video.invalidate(view, wexa::Rect(1, 1, 4, 4));
  t::lose_device_at_present(1);  // this frame's present loses the device
  gate.release();
  gate.hold();
  EXPECT_EQ(drawer.clips(), std::vector<wexa::Rect>{wexa::Rect(1, 1, 4, 4)});
  video.invalidate(view, wexa::Rect(8, 8, 4, 4));
  gate.release();
  gate.hold();  // the lost frame: nothing drawn, the reset done at its present
  EXPECT_EQ(drawer.clips(), std::vector<wexa::Rect>{wexa::Rect(1, 1, 4, 4)});
  gate.release();
  frame();
  EXPECT_EQ(drawer.clips(), (std::vector<wexa::Rect>{wexa::Rect(1, 1, 4, 4), wexa::Rect(0, 0, 64, 48)}));
  EXPECT_EQ(count_shown(child(), 0xFFFF0000), std::make_pair(64 * 48, 0));

  // The picture changes in a frame whose present loses the device, and
  // nothing is invalidated after it: the following frames still present
  // (a present is what resets the device), and the first one after the
  // reset, the fourth, shows the new picture everywhere.
  colour.store(0xFF0000FF);
  gate.hold();
  video.invalidate(view, wexa::Rect(2, 2, 4, 4));
  t::lose_device_at_present(1, 3);
  gate.release();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(count_shown(child(), 0xFF0000FF), std::make_pair(64 * 48, 0));
}

TEST_F(ViewRender, NoDeviceForAnyFlagsBuildsTheViewThatDrawsNothing) {
  testsupport::LogCapture logs;
  t::inject_result(t::Call::kCreateDevice, D3DERR_NOTAVAILABLE, -1);
  ulix::View& view = open(64, 48);  // returned: the add handshake came
  view.set_drawer(drawer);
  invalidate_window(0, 0, 64, 48);
  frame();
  frame();
  EXPECT_TRUE(drawer.clips().empty());
  EXPECT_EQ(t::presented(child()).presents, 0u);
  EXPECT_EQ(view.get_impl().use_render().get_engine(), nullptr);
  EXPECT_EQ(view.get_impl().use_render().get_size(), wexa::Size(64, 48));
  int errors = 0;
  for (const auto& e : logs.entries())
    errors += e.level == 2 && e.message.find("Cannot activate the view") != std::string::npos;
  EXPECT_EQ(errors, 1);
  views.clear();  // and goes without waiting for ever
}

TEST_F(ViewRender, AfterDeactivateTheViewIsNotDrawnItsEngineStaysUntilRemoved) {
  ulix::View& view = open(64, 48);
  view.set_drawer(drawer);
  frame();
  ASSERT_TRUE(video.deactivate(view));
  drawer.clear();
  video.invalidate(view, wexa::Rect(0, 0, 10, 10));
  frame();
  frame();
  EXPECT_TRUE(drawer.clips().empty());
  EXPECT_EQ(t::live_devices(), 1u);
  views.clear();
  frame();
  EXPECT_EQ(t::live_devices(), 0u);
}

TEST_F(ViewRender, AViewDestroyedWithoutDeactivateIsNeverDrawnAgain) {
  {
    ulix::View& view = open(64, 48);
    view.set_drawer(drawer);
    invalidate_window(0, 0, 64, 48);
    frame();
    ASSERT_FALSE(drawer.clips().empty());
  }
  views.clear();
  EXPECT_EQ(t::live_devices(), 0u);
  drawer.clear();
  // Frames after the view is gone must not touch it (ASan watches).
  frame();
  frame();
  EXPECT_TRUE(drawer.clips().empty());
}

}  // namespace
}  // namespace view_test
