// The scroll view and its bar driven by input through a window-less view:
// the wheel over the view, presses and drags on the bar's thumb, a drag cut
// short, and the scroll image widget assembling the three bundles. The
// bundles' primitives are applied on a drawing clock the test moves, so what
// the bar's thumb is told can be read back as the render side holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../nuv/dravo/retained_fixture.h"
#include "BundleImage.h"
#include "BundleScroll.h"
#include "BundleScrollBar.h"
#include "BundleScrollable.h"
#include "Engine.h"
#include "FrameScroll.h"
#include "FrameScrollBar.h"
#include "PrimScrollBar.h"
#include "WidgetScrollImage.h"
#include "log_capture.h"
#include "nuv/ulix/AutoFramePtr.h"
#include "nuv/ulix/View.h"

using nuv::pinst::BundleImage;
using nuv::pinst::BundleScroll;
using nuv::pinst::BundleScrollable;
using nuv::pinst::BundleScrollBar;
using nuv::pinst::FrameScrollBar;
using nuv::pinst::WidgetScrollImage;
using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// A content of a given size that only remembers where it was put.
class Sheet : public BundleScrollable {
 public:
  explicit Sheet(Size size) : BundleScrollable("Sheet"), _size(size) {}
  void set_offset(const Point& offset) override { _offset = offset; }
  Point get_offset() const override { return _offset; }
  Size get_size() const override { return _size; }

 private:
  Size _size;
  Point _offset;
};

// A scroll view beside its bar, their frames in the root of a view without a
// window: the view at (0, 0), the bar 7 wide at x = 100.
class ScrollTest : public dravo_test::RetainedTest {
 protected:
  static constexpr float BAR_X = 100;

  // Anew each time; the view's frames go with the bundles before.
  void build(float content, float view_height, float bar_height) {
    drop();
    sheet = std::make_unique<Sheet>(Size(90, content));
    scroll = std::make_unique<BundleScroll>();
    bar = std::make_unique<BundleScrollBar>(*scroll, engine);
    scroll->set_content(*sheet);
    scroll->set_scroll_bar(*bar);
    bar->set_bounds(Rect(BAR_X, 0, 7, bar_height));
    scroll->set_bounds(Rect(0, 0, 90, view_height));
    view.get_root().push_back(*scroll->get_frame());
    view.get_root().push_back(*bar->get_frame());
    step();
  }
  void drop() {
    sheet.reset();
    bar.reset();
    scroll.reset();
    step();
  }
  void TearDown() override {
    drop();
    RetainedTest::TearDown();
  }

  float offset() const { return sheet->get_offset().y; }
  FrameScrollBar& frame() const { return bar->use_frame(); }
  nuv::pinst::PrimScrollBar& thumb() const { return bar->use_thumb(); }

  // Input at a point of the bar, in its own coordinates.
  void move_on_bar(float y) { view.mouse_moved(Point(BAR_X + 3, y), Point(0, 0)); }
  void press_on_bar(float y, int clicks = 1) {
    move_on_bar(y);
    view.mouse_pressed(1, clicks);
  }
  void wheel(float notches, int times = 1) {
    view.mouse_moved(Point(40, 40), Point(0, 0));
    for (int i = 0; i < times; ++i) view.mouse_wheel(Point(0, notches));
  }

  nuv::pinst::Engine engine;
  nuv::ulix::View view;
  std::unique_ptr<Sheet> sheet;
  std::unique_ptr<BundleScroll> scroll;
  std::unique_ptr<BundleScrollBar> bar;
};

}  // namespace

// A bar 200 long for a content of 1000 in a view of 250: the thumb is 50
// long and travels 148; its hit area includes both ends.
TEST_F(ScrollTest, APressGrabsTheThumbOnlyWithinItsHitArea) {
  const struct {
    float position;
    float press_y;
    bool grabbed;
    float top;
  } cases[] = {
      {0, 1, true, 1},       {0, 51, true, 1},      {0, 52, false, 1},     {0, 0.5f, false, 1},
      {0, 120, false, 1},    {750, 148, true, 148}, {750, 198, true, 148}, {750, 199, false, 148},
      {750, 147, false, 148}, {375, 75, true, 75},  {375, 125, true, 75},  {375, 126, false, 75},
  };
  build(1000, 250, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE("S " + std::to_string(c.position) + ", press at " + std::to_string(c.press_y));
    scroll->set_scroll(Point(0, c.position));
    EXPECT_EQ(offset(), -c.position);
    EXPECT_FLOAT_EQ(frame().get_thumb_top(), c.top);
    EXPECT_FLOAT_EQ(frame().get_thumb_length(), 50);
    press_on_bar(c.press_y);
    EXPECT_EQ(frame().is_dragging(), c.grabbed);
    EXPECT_EQ(view.get_mouse_capture_holder(), c.grabbed ? &frame() : nullptr);
    EXPECT_EQ(view.use_event().is_caught(), c.grabbed);
    // A press on the track scrolls nothing, now or on release.
    view.mouse_released(1);
    EXPECT_FALSE(frame().is_dragging());
    EXPECT_EQ(view.get_mouse_capture_holder(), nullptr);
    EXPECT_EQ(offset(), -c.position);
  }
}

// Each step of a drag asks for the position at the press plus the move times
// (C - V) / (L - t); the scroll view clamps it and feeds it back.
TEST_F(ScrollTest, DraggingTheThumbScrollsInProportionWithinTheClamp) {
  const struct {
    float start, press_y;
    int clicks;
    std::vector<float> moves;  // pointer y, in turn
    std::vector<float> positions;
  } cases[] = {
      {0, 10, 1, {160}, {750}},
      {0, 10, 1, {85, 10, 47.5f}, {375, 0, 187.5f}},
      {0, 10, 2, {160}, {750}},  // a double press grabs like a single one
      {0, 10, 3, {85}, {375}},
      {0, 10, 1, {-30, 400}, {0, 750}},
      {750, 170, 1, {20, 95}, {0, 375}},
      {375, 100, 1, {101, 99}, {380, 370}},
  };
  build(1000, 250, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.start) + ", " + std::to_string(c.clicks) + " clicks");
    scroll->set_scroll(Point(0, c.start));
    if (c.clicks > 1) {
      // The earlier presses of the series, where the last one is.
      press_on_bar(c.press_y);
      view.mouse_released(1);
    }
    press_on_bar(c.press_y, c.clicks);
    ASSERT_TRUE(frame().is_dragging());
    for (size_t i = 0; i < c.moves.size(); ++i) {
      move_on_bar(c.moves[i]);
      EXPECT_FLOAT_EQ(-offset(), c.positions[i]) << "move " << i;
    }
    view.mouse_released(1);
    EXPECT_FALSE(frame().is_dragging());
    // The thumb, drawn and hit, is told the position the view settled on.
    step();
    EXPECT_FLOAT_EQ(thumb()._position.get_current(), c.positions.back());
    EXPECT_FLOAT_EQ(thumb()._view_size.get_current(), 250);
    EXPECT_FLOAT_EQ(thumb()._content_size.get_current(), 1000);
  }
}

TEST_F(ScrollTest, ADragCutShortScrollsNoFurther) {
  build(1000, 250, 200);
  const struct {
    const char* how;
    void (*cut)(nuv::ulix::View&);
  } cases[] = {
      // The system took the capture away: the view hears that input is lost.
      {"input lost", [](nuv::ulix::View& v) { v.user_input_lost(); }},
      // The capture went elsewhere inside the view.
      {"capture lost", [](nuv::ulix::View& v) { v.release_mouse_capture(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    scroll->set_scroll(Point(0, 0));
    press_on_bar(10);
    move_on_bar(40);
    EXPECT_FLOAT_EQ(-offset(), 150);
    c.cut(view);
    EXPECT_FALSE(frame().is_dragging());
    EXPECT_EQ(view.get_mouse_capture_holder(), nullptr);
    move_on_bar(100);
    view.mouse_released(1);
    EXPECT_FLOAT_EQ(-offset(), 150);
  }
}

// Without room for a thumb only the coordinate 0 is hit area; a press there
// still drags, through the same clamp.
TEST_F(ScrollTest, WithoutRoomForAThumbOnlyTheTopCoordinateTakesAPress) {
  const struct {
    const char* what;
    float content, view_height, bar_height;
  } cases[] = {
      {"content fits", 250, 250, 200},
      {"content shorter", 100, 250, 200},
      {"no content", 0, 250, 200},
      {"bar too short", 1000, 250, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.content, c.view_height, c.bar_height);
    EXPECT_EQ(frame().get_thumb_top(), 0);
    EXPECT_EQ(frame().get_thumb_length(), 0);
    press_on_bar(1);
    EXPECT_FALSE(frame().is_dragging());
    view.mouse_released(1);
    press_on_bar(0);
    EXPECT_TRUE(frame().is_dragging());
    move_on_bar(5);
    view.mouse_released(1);
    EXPECT_GE(offset(), std::min(0.0f, c.view_height - c.content));
    EXPECT_LE(offset(), std::max(0.0f, c.view_height - c.content));
  }
}

// The hit area moves with the frame's size only when a number changes.
TEST_F(ScrollTest, AResizedBarMovesItsHitAreaAtTheNextNumber) {
  build(1000, 250, 200);
  scroll->set_scroll(Point(0, 750));
  bar->use_frame().set_size(Size(7, 400));
  EXPECT_FLOAT_EQ(frame().get_thumb_top(), 148);
  EXPECT_FLOAT_EQ(frame().get_thumb_length(), 50);
  bar->set_position(750);
  EXPECT_FLOAT_EQ(frame().get_thumb_length(), 100);
  EXPECT_FLOAT_EQ(frame().get_thumb_top(), 298);
}

TEST_F(ScrollTest, TheWheelScrolls28PixelsANotchWithinTheClamp) {
  const struct {
    const char* what;
    float content, view_height;
    float start_offset;
    float notches;
    int times;
    float offset;
  } cases[] = {
      {"away from the user at the top", 1000, 250, 0, 1, 3, 0},
      {"one notch towards the user", 1000, 250, 0, -1, 1, -28},
      {"26 notches", 1000, 250, 0, -1, 26, -728},
      {"27 notches, the last clamped", 1000, 250, 0, -1, 27, -750},
      {"40 notches", 1000, 250, 0, -1, 40, -750},
      {"back up", 1000, 250, -750, 1, 2, -694},
      {"half a notch", 1000, 250, 0, -0.5f, 1, -14},
      // A content shorter than the view is pushed down to the view's bottom
      // by a notch either way, and back to the top only by a notch away.
      {"short, towards", 100, 250, 0, -1, 1, 150},
      {"short, away", 100, 250, 0, 1, 1, 150},
      {"short, at the bottom, away", 100, 250, 150, 1, 1, 0},
      {"short, at the bottom, towards", 100, 250, 150, -1, 1, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.content, c.view_height, 200);
    sheet->set_offset(Point(0, c.start_offset));
    wheel(c.notches, c.times);
    EXPECT_FLOAT_EQ(offset(), c.offset);
    // Caught: nothing under the view scrolls as well.
    EXPECT_TRUE(view.use_event().is_caught());
    step();
    EXPECT_FLOAT_EQ(thumb()._position.get_current(), -c.offset);
  }
}

TEST_F(ScrollTest, TheWheelOutsideTheViewOrWithoutContentScrollsNothing) {
  build(1000, 250, 200);
  view.mouse_moved(Point(95, 40), Point(0, 0));  // between the view and the bar
  view.mouse_wheel(Point(0, -1));
  EXPECT_EQ(offset(), 0);
  EXPECT_FALSE(view.use_event().is_caught());

  BundleScroll empty;
  empty.set_bounds(Rect(0, 0, 90, 250));
  empty.scroll_by_wheel(Point(0, -1));
  empty.set_scroll(Point(0, 100));
  EXPECT_EQ(empty.get_scroll(), Point(0, 0));
}
