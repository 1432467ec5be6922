// The scroll image widget as the licence page makes it, without a window:
// its frame under a window-less view that the test feeds input, its layer in
// the root of a drawing stage on the software device. The pictures are the
// committed skin's. Golden pictures lie in golden/ (VELBRIN_UPDATE_GOLDEN=1
// rewrites them; look at them before committing); the two looks side by
// side go to the build folder as scroll_image.png for a person to judge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "../../nuv/dravo/retained_draw_fixture.h"
#include "BundleImage.h"
#include "BundleScroll.h"
#include "BundleScrollBar.h"
#include "Engine.h"
#include "FrameScrollBar.h"
#include "PngFile.h"
#include "PrimScrollBar.h"
#include "WidgetScrollImage.h"
#include "log_capture.h"
#include "nuv/ulix/View.h"

using nuv::pinst::WidgetScrollImage;
using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// The licence page's numbers.
constexpr int X = 49, Y = 41, WIDTH = 402, HEIGHT = 217, BAR = 7;
constexpr float CONTENT = 1316;
constexpr float END = CONTENT - HEIGHT;  // 1099
const float THUMB = HEIGHT * HEIGHT / CONTENT;  // about 35.78

class ScrollImageTest : public dravo_test::RetainedDrawTest {
 protected:
  void SetUp() override {
    RetainedDrawTest::SetUp();
    widget->bind(engine, 1);
    widget->set_content("rsrc://nuv.license", "rsrc://nuv.scroll.handle", 2, 2, 3, 3);
    widget->set_bounds(X, Y, WIDTH, HEIGHT, BAR);
    // Where a window's workspace plane would hold them.
    view.get_root().push_back(*widget->get_frame());
    root->push_back(*widget->get_layer());
    step();
  }
  void TearDown() override {
    widget_gone();
    RetainedDrawTest::TearDown();
  }

  void widget_gone() {
    widget.reset();
    step();
  }

  float offset() const { return widget->get_image()->get_offset().y; }
  nuv::pinst::FrameScrollBar& bar_frame() const { return widget->get_scroll_bar()->use_frame(); }
  nuv::pinst::PrimScrollBar& thumb() const { return widget->get_scroll_bar()->use_thumb(); }
  void wheel(float notches) {
    view.mouse_moved(Point(X + 100, Y + 100), Point(0, 0));
    view.mouse_wheel(Point(0, notches));
  }

  nuv::pinst::Engine engine;
  nuv::ulix::View view;
  std::unique_ptr<WidgetScrollImage> widget = std::make_unique<WidgetScrollImage>();
};

}  // namespace

TEST_F(ScrollImageTest, TheLicenceBoxSplitsIntoAViewAndABarOnItsRight) {
  EXPECT_EQ(widget->get_frame()->get_origin(), Point(X, Y));
  EXPECT_EQ(widget->get_frame()->get_size(), Size(WIDTH, HEIGHT));
  EXPECT_EQ(bar_frame().get_origin(), Point(395, 0));
  EXPECT_EQ(bar_frame().get_size(), Size(7, 217));
  EXPECT_EQ(widget->get_scroll()->get_frame()->get_origin(), Point(0, 0));
  EXPECT_EQ(widget->get_scroll()->get_frame()->get_size(), Size(395, 217));
  EXPECT_EQ(widget->get_image()->get_size(), Size(395, CONTENT));
  // The picture was loaded before the bounds: the bar knows it.
  EXPECT_FLOAT_EQ(thumb()._content_size.get_current(), CONTENT);
  EXPECT_FLOAT_EQ(thumb()._view_size.get_current(), HEIGHT);
  EXPECT_EQ(thumb()._size.get_current(), Size(7, 217));
  EXPECT_FLOAT_EQ(bar_frame().get_thumb_top(), 1);
  EXPECT_NEAR(bar_frame().get_thumb_length(), THUMB, 1e-3);
}

TEST_F(ScrollImageTest, NothingReactsToTheWheelOrTheThumbBeforeShow) {
  wheel(-1);
  EXPECT_EQ(offset(), 0);
  view.mouse_moved(Point(X + 398, Y + 10), Point(0, 0));
  view.mouse_pressed(1, 1);
  EXPECT_FALSE(bar_frame().is_dragging());
  view.mouse_released(1);
  step();
  EXPECT_FALSE(widget->get_layer()->is_visible());
  widget->show();
  wheel(-1);
  EXPECT_EQ(offset(), -28);
  step();
  EXPECT_TRUE(widget->get_layer()->is_visible());
}

TEST_F(ScrollImageTest, FortyNotchesReachTheEndTheLastOneClamped) {
  widget->show();
  for (int notch = 1; notch <= 40; ++notch) {
    wheel(-1);
    // Up to the 39th notch, 28 pixels each; the 40th would reach -1120.
    EXPECT_FLOAT_EQ(offset(), notch < 40 ? -28.0f * notch : -END) << notch;
  }
  wheel(-1);
  EXPECT_FLOAT_EQ(offset(), -END);
  step();
  EXPECT_FLOAT_EQ(thumb()._position.get_current(), END);
  // The hit area ends 2 pixels short of where the thumb is drawn.
  EXPECT_NEAR(bar_frame().get_thumb_top(), HEIGHT - THUMB - 2, 1e-3);
}

// A drag moves the content by (C - V) / (L - t) per pixel of the pointer,
// from where it was at the press, and the thumb follows within the clamp.
TEST_F(ScrollImageTest, AThumbDragFollowsThePointerWithinTheClamp) {
  widget->show();
  const float ratio = END / (HEIGHT - THUMB);
  const struct {
    float to;  // pointer y in the bar, pressed at 10
    float position;
  } moves[] = {{10, 0}, {60, 50 * ratio}, {110, 100 * ratio}, {191.22f, END}, {300, END}, {-50, 0}, {35, 25 * ratio}};
  view.mouse_moved(Point(X + 398, Y + 10), Point(0, 0));
  view.mouse_pressed(1, 1);
  ASSERT_TRUE(bar_frame().is_dragging());
  for (const auto& m : moves) {
    view.mouse_moved(Point(X + 398, Y + m.to), Point(0, 0));
    EXPECT_NEAR(-offset(), m.position, 0.05) << m.to;
    step();
    EXPECT_NEAR(thumb()._position.get_current(), m.position, 0.05) << m.to;
  }
  view.mouse_released(1);
  EXPECT_FALSE(bar_frame().is_dragging());
}

TEST_F(ScrollImageTest, APressOnTheTrackScrollsNothing) {
  widget->show();
  for (float y : {100.0f, 216.0f}) {
    view.mouse_moved(Point(X + 398, Y + y), Point(0, 0));
    view.mouse_pressed(1, 1);
    EXPECT_FALSE(bar_frame().is_dragging()) << y;
    view.mouse_moved(Point(X + 398, Y + y - 50), Point(0, 0));
    view.mouse_released(1);
    EXPECT_EQ(offset(), 0) << y;
  }
}

TEST_F(ScrollImageTest, TheThumbRunsFromOnePixelDownToTheBarsBottom) {
  open_traced(WIDTH + 2 * X, HEIGHT + 2 * Y);
  widget->show();
  step();
  render();
  const auto thumb_box = [&] {
    Rect box;
    bool first = true;
    for (const auto& image : trace->images) {
      if (image.width > 10) continue;  // the licence picture
      const Rect r = image.dest.get_bounding_box();
      box = first ? r : box | r;
      first = false;
    }
    return box;
  };
  EXPECT_NEAR(thumb_box().y, Y + 1, 0.5f);
  EXPECT_NEAR(thumb_box().h, THUMB, 1.0f);
  const d3d9_test::Pixels top = read_back_buffer();
  EXPECT_TRUE(d3d9_test::matches_golden(top, "scroll_image_top"));

  for (int notch = 0; notch < 40; ++notch) wheel(-1);
  step();
  render();
  EXPECT_NEAR(thumb_box().y, Y + HEIGHT - THUMB, 0.5f);
  EXPECT_NEAR(HEIGHT - THUMB, 181.22f, 0.01f);
  const d3d9_test::Pixels end = read_back_buffer();
  EXPECT_TRUE(d3d9_test::matches_golden(end, "scroll_image_end"));

  // Both looks side by side, for a person.
  vsthost::Picture both;
  both.width = top.width * 2;
  both.height = top.height;
  both.pixels.resize(size_t(both.width) * both.height);
  for (int y = 0; y < top.height; ++y)
    for (int x = 0; x < top.width; ++x) {
      both.pixels[size_t(y) * both.width + x] = top.at(x, y) & 0xFFFFFF;
      both.pixels[size_t(y) * both.width + top.width + x] = end.at(x, y) & 0xFFFFFF;
    }
  EXPECT_TRUE(vsthost::write_png(std::string(VELBRIN_BUILD_DIR) + "/scroll_image.png", both));
}

TEST_F(ScrollImageTest, ReleasedAtOnceItLeavesNothingBehind) {
  widget->show();
  wheel(-1);
  view.mouse_moved(Point(X + 398, Y + 10), Point(0, 0));
  view.mouse_pressed(1, 1);
  ASSERT_TRUE(bar_frame().is_dragging());
  // Released in the middle of a drag: the view's capture is let go with it.
  widget_gone();
  EXPECT_EQ(view.get_mouse_capture_holder(), nullptr);
  view.mouse_moved(Point(X + 398, Y + 100), Point(0, 0));
  view.mouse_released(1);
  wheel(-1);
  // A container lets a child go once the child's own subtree has settled,
  // one level a frame.
  for (int i = 0; i < 6; ++i) step();
  EXPECT_TRUE(root->get_children().empty());
  EXPECT_TRUE(view.get_root().begin() == view.get_root().end());
}

// A picture that cannot be read keeps the old one; bytes that are not a
// picture empty it, and the bar then shows no thumb and takes no drag.
TEST_F(ScrollImageTest, UnreadablePicturesKeepTheOldOnesAndNonPicturesEmptyThem) {
  const std::string garbage = std::string(OUT_DIR) + "/not_a_picture.png";
  {
    std::FILE* f = std::fopen(garbage.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("this is no picture", f);
    std::fclose(f);
  }
  const std::string garbage_url = "file://" + garbage.substr(0, garbage.size() - 4);
  const struct {
    const char* what;
    std::string picture, skin;
    float height;
    int skin_width;
  } cases[] = {
      {"missing", "rsrc://nuv.nothing", "rsrc://nuv.nothing", CONTENT, 7},
      {"not pictures", garbage_url, garbage_url, 0, 0},
      {"back again", "rsrc://nuv.license", "rsrc://nuv.scroll.handle", CONTENT, 7},
  };
  widget->show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    widget->set_content(c.picture, c.skin, 2, 2, 3, 3);
    // The bar learns a new size at the next scroll or resize.
    widget->set_bounds(X, Y, WIDTH, HEIGHT, BAR);
    step();
    EXPECT_EQ(widget->get_image()->get_size().h, c.height);
    EXPECT_EQ(thumb()._skin.use_bitmap().get_width(), c.skin_width);
    EXPECT_FLOAT_EQ(thumb()._content_size.get_current(), c.height);
    EXPECT_EQ(bar_frame().get_thumb_length() > 0, c.height > 0);
  }
}

// Boxes the scripts should not ask for: nothing breaks, nothing scrolls
// past the clamp.
TEST_F(ScrollImageTest, DegenerateBoxesStayHarmless) {
  open_traced(120, 120);
  const struct {
    int width, height, bar;
  } boxes[] = {{5, 100, 7}, {0, 0, 0}, {402, 217, 0}, {402, 217, 402}, {402, 10, 7}};
  widget->show();
  for (const auto& b : boxes) {
    SCOPED_TRACE(std::to_string(b.width) + " x " + std::to_string(b.height) + ", bar " + std::to_string(b.bar));
    widget->set_bounds(0, 0, b.width, b.height, b.bar);
    step();
    render();
    for (int i = 0; i < 60; ++i) {
      view.mouse_moved(Point(1, 1), Point(0, 0));
      view.mouse_wheel(Point(0, -1));
    }
    EXPECT_LE(offset(), 0);
    EXPECT_GE(offset(), std::min(0.0f, float(b.height) - CONTENT));
    view.mouse_pressed(1, 1);
    view.mouse_moved(Point(1, 50), Point(0, 0));
    view.mouse_released(1);
    EXPECT_LE(offset(), 0);
    EXPECT_GE(offset(), std::min(0.0f, float(b.height) - CONTENT));
    widget->get_scroll()->set_scroll(Point(0, 0));
  }
}
