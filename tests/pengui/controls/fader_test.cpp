// The fader: handle placement, the axes turned to the track, the drag range,
// track presses that jog, steering, the cursor's way back to the handle and
// the capture taken away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control_window.h"
#include "pengui/Fader.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::Log;
using test::PictureSet;
using test::RecordingListener;

// A fader at (100, 50) along a 90-pixel track, with a 5 x 9 handle centred
// on its anchor.
struct FaderScene {
  // The box reaches 200 pixels each way from the position, so every press in these tests lands
  // inside the fader, including jog presses 45 pixels off the handle.
  FaderScene(int orientation, double value) : fader(Point(100, 50), &listener, value, Rect(-100, -100, 200, 200)) {
    // Orientation 0 is horizontal; any other value is vertical, as HandleOffsets checks with 7.
    fader.set_orientation(orientation);
    fader.set_pixel_range(90);
    fader.set_handle_pic(pics.make(5, 9, Point(2, 4), [](int, int) { return 0xffc0c0c0u; }));
    // Added last, so the up messages the settings produce are cleared by add.
    window.add(fader);
  }
  // The window position of the handle's anchor.
  Point handle() const { return Point(100, 50) + fader.get_handle_offset_int(fader.get_value()); }

  // Built in this order, so the listener exists before fader receives its pointer and is destroyed
  // after it. The pictures likewise outlive the fader that draws them.
  PictureSet pics;
  ControlWindow window;
  RecordingListener listener;
  Fader fader;
};

// Horizontal offsets grow along x with the value. Vertical ones run from 90 at value 0 to 0 at
// value 1, since up is negative y in window pixels. For example, vertical at 0.25 gives (1 - 0.25)
// * 90 = 67.5, which rounds to 68.
TEST(Fader, HandleOffsets) {
  struct Case {
    int orientation;
    double value;
    float x, y;
    Point rounded;
  } cases[] = {
      {0, 0.5, 45, 0, {45, 0}},    {0, 0.0, 0, 0, {0, 0}},   {0, 1.0, 90, 0, {90, 0}},
      {1, 0.25, 0, 67.5, {0, 68}}, {1, 1.0, 0, 0, {0, 0}},   {1, 0.0, 0, 90, {0, 90}},
      {7, 0.25, 0, 67.5, {0, 68}},  // any orientation but 0 is vertical
  };
  for (const auto& c : cases) {
    FaderScene s(c.orientation, c.value);
    float x = -1, y = -1;
    s.fader.get_handle_offset(c.value, x, y);
    EXPECT_EQ(x, c.x) << c.orientation << " " << c.value;
    EXPECT_EQ(y, c.y) << c.orientation << " " << c.value;
    EXPECT_EQ(s.fader.get_handle_offset_int(c.value), c.rounded) << c.orientation << " " << c.value;
  }
}

// With 100 pixels for the range and fine factor 0.5, 10 pixels along the track move the target by
// 0.1, and 10 across move it by 0.05. Up and right both raise the value, and each move is relative
// to the last.
TEST(Fader, AxesFollowTheTrack) {
  struct Step {
    Point move;
    int axis;
    double target;
  };
  struct Case {
    const char* what;
    int orientation;
    std::vector<Step> steps;
  } cases[] = {
      {"horizontal",
       0,
       {
           {{10, 0}, 0, 0.6},     // along the track: coarse
           {{0, -10}, 1, 0.65},   // up, across: fine (factor 0.5)
           {{0, 10}, 1, 0.6},     // down, across
           {{-20, 0}, 0, 0.4},    // along again
       }},
      {"vertical",
       1,
       {
           {{0, -10}, 0, 0.6},   // up the track
           {{10, 0}, 1, 0.65},   // right, across: fine
           {{0, 20}, 0, 0.45},   // down
       }},
  };
  for (const auto& c : cases) {
    FaderScene s(c.orientation, 0.5);
    s.fader.set_fine_factor(0.5f);
    // Set after the scene's 90, so each pixel is 0.01 of the range.
    s.fader.set_pixel_range(100);
    s.window.press(s.handle());
    ASSERT_EQ(s.fader.use_behaviour().get_mode(), PotBehaviour::kDrag) << c.what;
    // Mode 2 is the drag's capture, under which moves are offsets rather than positions.
    EXPECT_EQ(s.window.capture_mode, 2) << c.what;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      s.window.move(c.steps[i].move);
      EXPECT_EQ(s.fader.use_behaviour().get_axis(), c.steps[i].axis) << c.what << " " << i;
      EXPECT_NEAR(s.fader.use_behaviour().get_target(), c.steps[i].target, 1e-12) << c.what << " " << i;
    }
  }
}

// A drag range of 256 ties pointer travel to the range rather than to the 90-pixel handle travel,
// so 128 pixels is half the range.
TEST(Fader, DragRangeAndTheCursorBackOnTheHandle) {
  FaderScene s(0, 0.0);
  s.fader.set_drag_range(256);
  s.window.press(s.handle());
  // Clock advanced first: a move at the press's own instant has zero dt and moves nothing.
  s.window.clock.set_ms(10);
  s.window.move(Point(128, 0));
  EXPECT_EQ(s.fader.use_behaviour().get_target(), 0.5) << "256 pixels for the range, though the handle travels 90";
  // Lets smoothing reach 0.5 before the second 128 pixels aim at 1.0.
  s.window.run_to(3000);
  s.window.move(Point(128, 0));
  EXPECT_EQ(s.fader.use_behaviour().get_target(), 1.0);
  s.window.run_to(6000);
  s.window.ups.clear();
  // At value 1 the handle's anchor is at 100 + 90 = 190, with y unchanged at 50.
  s.window.release(s.handle());
  // The cursor reappears on the handle, where the value put it.
  EXPECT_EQ(s.window.ups_of({"release"}), (Log{"release at 190,50"}));
  EXPECT_EQ(s.fader.get_value(), 1.0);
}

// Presses 45 pixels off the handle jog. With acceleration 1 the speeds follow (dx + 0.5) / 90, so
// 45.5/90 to the right and -44.5/90 to the left; acceleration 0 gives 0.
TEST(Fader, TrackPressJogsTowardsThePress) {
  struct Case {
    const char* what;
    float acceleration;
    int dx;
    float speed;
  } cases[] = {
      {"45 pixels right", 1.0f, 45, 45.5f / 90},
      {"45 pixels left", 1.0f, -45, -44.5f / 90},
      {"no acceleration", 0.0f, 45, 0.0f},
  };
  for (const auto& c : cases) {
    FaderScene s(0, 0.5);
    s.fader.set_acceleration(c.acceleration);
    s.window.press(s.handle() + Point(c.dx, 0));
    EXPECT_EQ(s.fader.use_behaviour().get_mode(), PotBehaviour::kJog) << c.what;
    // Mode 0 for a jog, unlike the drag's 2, so later move positions are absolute.
    EXPECT_EQ(s.window.capture_mode, 0) << c.what;
    EXPECT_FLOAT_EQ(s.fader.get_jog_speed(), c.speed) << c.what;
    s.window.run_to(500);
    const double moved = s.fader.get_value() - 0.5;
    // Compares signs only; with speed 0 the value must not move at all.
    EXPECT_EQ((moved > 0) - (moved < 0), (c.speed > 0) - (c.speed < 0)) << c.what << ": " << moved;
    // Held: the claim is renewed on each tick.
    EXPECT_EQ(s.listener.log.front(), "begin 200") << c.what;
  }

  // Anywhere on a fader whose handle is hit anywhere: a drag.
  FaderScene s(0, 0.5);
  // With the whole fader counting as handle, the same press drags instead of jogging.
  s.fader.set_handle_hit_anywhere(true);
  s.window.press(s.handle() + Point(45, 0));
  EXPECT_EQ(s.fader.use_behaviour().get_mode(), PotBehaviour::kDrag);
}

// Steering starts once the pointer is 5 pixels from the press along the track, and the speed
// becomes that distance squared over 65536 with its sign. So 5 pixels give 25/65536 and (-6, 9)
// horizontally gives -36/65536. Vertically, up counts positive, and (9, 4) is only 4 pixels along
// the track.
TEST(Fader, SteeringFromFivePixels) {
  struct Case {
    int orientation;
    Point to;  // from the press
    bool steered;
    float speed;
  } cases[] = {
      {0, {4, 0}, false, 1.0f},   {0, {5, 0}, true, 25.0f / 65536},
      {0, {-6, 9}, true, -36.0f / 65536},
      {1, {0, -5}, true, 25.0f / 65536},  // up a vertical track
      {1, {9, 4}, false, 1.0f},
  };
  for (const auto& c : cases) {
    FaderScene s(c.orientation, 0.5);
    s.fader.set_acceleration(1.0f);
    // (10, -10) from the anchor is outside the 5 x 9 handle, so this press jogs.
    const Point press = s.handle() + Point(10, -10);
    s.window.press(press);
    ASSERT_EQ(s.fader.use_behaviour().get_mode(), PotBehaviour::kJog);
    const float asked = s.fader.get_jog_speed();
    s.window.move(press + c.to);
    EXPECT_EQ(s.fader.use_behaviour().is_steered(), c.steered) << c.orientation << " " << c.to.get_x();
    if (c.steered) {
      EXPECT_FLOAT_EQ(s.fader.get_jog_speed(), c.speed);
    } else {
      EXPECT_EQ(s.fader.get_jog_speed(), asked);
    }
  }
}

// Once the capture is taken away, the gesture is not claimed again. It ends once, after the value
// settles at the 0.6 target (9 of 90 pixels from 0.5), and the timer is cleared with no release
// sent.
TEST(Fader, CaptureTakenAwayMidDrag) {
  FaderScene s(0, 0.5);
  ControlWindow& w = s.window;
  w.press(s.handle());
  w.run_to(10);
  w.clock.set_ms(20);
  w.move(Point(9, 0));
  w.ups.clear();
  s.listener.log.clear();
  w.take_capture_away();
  w.run_to(1000);
  for (const auto& line : s.listener.log) EXPECT_NE(line, "begin 200");
  ASSERT_FALSE(s.listener.log.empty());
  EXPECT_EQ(s.listener.log.back(), "end 200") << "the gesture ends once the value has settled";
  EXPECT_EQ(std::count(s.listener.log.begin(), s.listener.log.end(), "end 200"), 1);
  EXPECT_NEAR(s.fader.get_value(), 0.6, 1e-12);
  EXPECT_EQ(w.ups_of({"clear", "release"}), (Log{"clear"}));

  w.ups.clear();
  w.press(s.handle());
  // "capture 2" and "timer 0.03" are exactly what a fresh drag press asks for.
  EXPECT_EQ(w.ups_of({"capture", "timer"}), (Log{"capture 2", "timer 0.03"})) << "the next press starts cleanly";
}

// A disabled fader sends no up messages on a press, yet a double click still resets it to 0.5 with
// code 1.
TEST(Fader, DoubleClickDisabledAndRefused) {
  FaderScene s(0, 0.2);
  s.fader.disable();
  s.window.press(s.handle());
  EXPECT_TRUE(s.window.ups.empty());
  s.window.press(s.handle(), 1);
  EXPECT_EQ(s.listener.log, (Log{"user 0.5000 1"}));

  FaderScene r(0, 0.5);
  // With refuse_from at 1, the very first may_begin_gesture is refused. The move's value is then
  // never applied, the behaviour drops to idle, the timer is cleared and the capture released.
  r.listener.refuse_from = 1;
  r.window.press(r.handle());
  r.window.clock.set_ms(20);
  r.window.move(Point(9, 0));
  EXPECT_EQ(r.fader.get_value(), 0.5);
  EXPECT_EQ(r.fader.use_behaviour().get_mode(), PotBehaviour::kIdle);
  EXPECT_EQ(r.window.ups_of({"clear", "release"}), (Log{"clear", "release"}))
      << "refused before any move placed the cursor's way back";
}

}  // namespace
}  // namespace pengui
