// The knob driven by the window's messages on the held clock: drag axes,
// fine travel, overshoot, magnets, smoothing and its tail, jogs, the capture
// taken away, double clicks, disabled knobs and refused values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control_window.h"
#include "pengui/Knob.h"
#include "pengui/MouseCompatibilitySetting.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::fmt;
using test::Log;
using test::RecordingListener;

// A knob at (50, 50) with a 31 x 31 box around its origin, 100 pixels for
// the whole range.
struct KnobScene {
  explicit KnobScene(double value = 0.5) : knob(Point(50, 50), &listener, value, Rect(-15, -15, 16, 16)) {
    knob.set_pixel_range(100);
    window.add(knob);
  }
  ControlWindow window;
  RecordingListener listener;
  Knob knob;
  const Point centre{50, 50};
};

// One mouse event of a drag (a movement: the enhanced mouse mode) and what
// the drag then aims at.
struct DragStep {
  Point move;
  int axis;
  double target;
};

void run_drag(KnobScene& s, const std::vector<DragStep>& steps, const char* what) {
  s.window.press(s.centre);
  ASSERT_EQ(s.knob.use_behaviour().get_mode(), PotBehaviour::kDrag) << what;
  for (size_t i = 0; i < steps.size(); ++i) {
    s.window.move(steps[i].move);
    EXPECT_EQ(s.knob.use_behaviour().get_axis(), steps[i].axis) << what << ", step " << i;
    EXPECT_NEAR(s.knob.use_behaviour().get_target(), steps[i].target, 1e-12) << what << ", step " << i;
  }
}

TEST(Knob, AxisSwitchesAtPiOver8AndBackAt3PiOver8) {
  const double pi = 3.141592653589793;
  struct Case {
    int axis;
    double angle;
    int next;
  } cases[] = {
      {0, pi / 8, 1},          {0, std::nextafter(pi / 8, 1.0), 0},
      {0, 0.0, 1},             {0, 1.0, 0},
      {0, 3 * pi / 8, 0},      {1, 3 * pi / 8, 0},
      {1, std::nextafter(3 * pi / 8, 0.0), 1},
      {1, pi / 8, 1},          {1, 1.0, 1},
      {1, pi, 0},  // no secondary movement at all
  };
  for (const auto& c : cases) EXPECT_EQ(PotBehaviour::next_axis(c.axis, c.angle), c.next) << c.axis << " " << c.angle;
}

TEST(Knob, DragAxesFineTravelAndOvershoot) {
  KnobScene s;
  s.knob.set_fine_factor(0.25f);
  run_drag(s,
           {
               {{0, -10}, 0, 0.6},       // up: coarse, 10 of 100 pixels
               {{10, 0}, 1, 0.625},      // right: fine, a quarter of it
               {{10, 0}, 1, 0.65},       // 20 pixels of fine travel
               {{1, -2}, 1, 0.6525},     // between the two angles: stays fine
               {{0, -10}, 0, 0.7525},    // steep again: coarse
               {{0, -100}, 0, 1.0},      // 75 pixels past the top
               {{0, 1}, 0, 0.99},        // one back: 1 - 1/range, not 1 + 74/range
               {{0, 300}, 0, 0.0},       // far below the bottom
               {{0, -1}, 0, 0.01},       // and back up from the end
           },
           "fine factor 0.25");
}

TEST(Knob, Magnets) {
  // One magnet at 0.5 from 0.25, 64 pixels for the range: the target holds
  // until the pointer is three times closer to the magnet than to the target.
  {
    KnobScene s(0.25);
    s.knob.set_pixel_range(64);
    s.knob.set_fine_factor(1.0f);
    const std::vector<double> magnets{0.5};
    s.knob.set_magnets(&magnets);
    std::vector<DragStep> steps;
    for (int n = 1; n <= 13; ++n) steps.push_back({{0, -1}, 0, n < 13 ? 0.25 : 0.5});
    steps.push_back({{0, 20}, 0, 0.5});     // raw 0.140625: no magnet is closer than the target itself
    steps.push_back({{0, -40}, 0, 0.5});    // raw 0.765625
    steps.push_back({{0, 25}, 0, 0.5});     // raw 0.375
    steps.push_back({{4, 0}, 0, 0.5});      // the first sideways event: still coarse
    steps.push_back({{4, 0}, 1, 0.5});      // fine: 4 pixels of travel, magnets still act
    steps.push_back({{4, 0}, 1, 0.5});      // 8
    steps.push_back({{4, 0}, 1, 0.5});      // 12
    steps.push_back({{4, 0}, 1, 0.5});      // 16
    steps.push_back({{4, 0}, 1, 0.5625});   // 20: from the target, not from raw 0.6875
    steps.push_back({{-8, 0}, 1, 0.4375});  // free now
    run_drag(s, steps, "magnet 0.5");
  }
  // Five magnets: a coarse drag steps when the pointer comes closer than a
  // quarter of the spacing to the next one, and waits in between.
  {
    KnobScene s(0.25);
    s.knob.set_pixel_range(64);
    const std::vector<double> magnets{0, 0.25, 0.5, 0.75, 1};
    s.knob.set_magnets(&magnets);
    s.window.press(s.centre);
    struct Stop {
      int pixels;
      double target;
    } stops[] = {{12, 0.25}, {13, 0.5}, {28, 0.5}, {29, 0.75}, {44, 0.75}, {45, 1.0}, {60, 1.0}};
    int moved = 0;
    for (const auto& stop : stops) {
      for (; moved < stop.pixels; ++moved) s.window.move(Point(0, -1));
      EXPECT_EQ(s.knob.use_behaviour().get_target(), stop.target) << stop.pixels << " pixels";
    }
  }
}

TEST(Knob, SmoothingStepsOnTheMovedClock) {
  // A movement at the instant of the press: dt 0 leaves the value.
  {
    KnobScene s;
    s.window.press(s.centre);
    s.window.move(Point(0, -10));
    EXPECT_EQ(s.knob.get_value(), 0.5);
    EXPECT_TRUE(s.listener.values.empty());
  }
  // A target within 1e-6 is reached at once.
  {
    KnobScene s;
    s.knob.set_pixel_range(2000000);
    s.window.press(s.centre);
    s.window.clock.set_ms(5);
    s.window.move(Point(0, -1));
    EXPECT_EQ(s.listener.values, (std::vector<double>{0.5 + 1.0 / 2000000}));
  }
}

TEST(Knob, DragTimelineWithGesturesAndTail) {
  KnobScene s;
  ControlWindow& w = s.window;
  w.press(s.centre);
  EXPECT_EQ(w.ups, (Log{"invalidate 35,35,66,66", "capture 2", "timer 0.03"})) << "selected, captured, ticking";
  EXPECT_TRUE(s.listener.log.empty()) << "nothing reaches the listeners at the press";

  w.run_to(10);  // the timer's first tick: the gesture is claimed, nothing moved
  w.clock.set_ms(20);
  w.move(Point(0, -10));  // target 0.6; 10 ms of smoothing
  w.run_to(40);           // a tick 30 ms after the first
  w.clock.set_ms(50);
  w.ups.clear();
  w.release(s.centre);
  EXPECT_EQ(s.listener.log, (Log{"begin 200", "user 0.5172 200", "begin 200", "user 0.5432 200"}))
      << "the glide after the release is still the gesture";
  EXPECT_EQ(w.ups, (Log{"release", "invalidate 35,35,66,66"})) << "the arrow goes";

  // After the release the value goes on to the target, faster as the target
  // comes closer, and once it has settled the timer stops and the gesture
  // ends.
  s.listener.log.clear();
  s.listener.values.clear();
  s.listener.codes.clear();
  w.ups.clear();
  w.run_to(2000);
  ASSERT_GE(s.listener.values.size(), 3u);
  EXPECT_EQ(fmt(s.listener.values[0]), "0.5677");
  for (size_t i = 0; i < s.listener.values.size(); ++i) {
    EXPECT_EQ(s.listener.codes[i], 200) << i;
    if (i > 0) {
      EXPECT_GT(s.listener.values[i], s.listener.values[i - 1]) << i;
    }
  }
  ASSERT_FALSE(s.listener.log.empty());
  EXPECT_EQ(s.listener.log.back(), "end 200");
  EXPECT_EQ(std::count(s.listener.log.begin(), s.listener.log.end(), "end 200"), 1);
  EXPECT_EQ(s.listener.values.back(), s.knob.use_behaviour().get_target()) << "the last step lands on the target";
  EXPECT_NEAR(s.knob.get_value(), 0.6, 1e-12);
  EXPECT_LT(s.listener.values.size(), 20u);
  EXPECT_EQ(w.ups_of({"clear", "capture", "release", "timer"}), (Log{"clear"}));
  EXPECT_EQ(s.knob.use_behaviour().get_mode(), PotBehaviour::kIdle);
  EXPECT_EQ(w.timers.get_nbr_timers(), 0);
}

TEST(Knob, CaptureTakenAwayMidDrag) {
  KnobScene s;
  ControlWindow& w = s.window;
  w.press(s.centre);
  w.run_to(10);
  w.clock.set_ms(20);
  w.move(Point(0, -10));
  w.clock.set_ms(25);
  w.ups.clear();
  s.listener.log.clear();
  w.take_capture_away();
  EXPECT_TRUE(s.listener.log.empty()) << "the gesture goes on while the value settles";

  s.listener.log.clear();
  w.run_to(1000);
  ASSERT_GE(s.listener.log.size(), 2u);
  for (const auto& line : s.listener.log) EXPECT_EQ(line.substr(line.size() - 4), " 200") << line;
  EXPECT_EQ(s.listener.log.back(), "end 200") << "and ends once it has settled";
  EXPECT_NEAR(s.knob.get_value(), 0.6, 1e-12) << "smoothing still settles";
  EXPECT_EQ(w.ups_of({"clear", "release", "capture"}), (Log{"clear"})) << "no release for a capture already gone";
  // Moves over the knob after that are not a drag any more.
  w.move(Point(0, -30));
  EXPECT_NEAR(s.knob.get_value(), 0.6, 1e-12);

  // The next press starts cleanly.
  w.ups.clear();
  s.listener.log.clear();
  w.press(s.centre);
  EXPECT_EQ(w.ups_of({"capture", "timer", "clear", "release"}), (Log{"capture 2", "timer 0.03"}));
  w.run_to(1010);
  EXPECT_EQ(s.listener.log, (Log{"begin 200"}));
}

// A press during the glide a release left running ends that gesture before
// its own begins; a double click stops the glide, which would otherwise carry
// the value away from the reset again.
TEST(Knob, APressDuringTheGlideEndsItsGestureFirst) {
  for (bool double_click : {false, true}) {
    KnobScene s;
    ControlWindow& w = s.window;
    w.press(s.centre);
    w.run_to(10);
    w.clock.set_ms(20);
    w.move(Point(0, -10));  // target 0.6
    w.clock.set_ms(25);
    w.release(s.centre);
    w.run_to(70);  // a glide step or two
    ASSERT_NE(s.knob.use_behaviour().get_mode(), PotBehaviour::kIdle) << double_click;
    s.listener.log.clear();
    w.clock.set_ms(75);
    w.press(s.centre, double_click ? 1 : 0);
    ASSERT_FALSE(s.listener.log.empty()) << double_click;
    EXPECT_EQ(s.listener.log.front(), "end 200") << double_click;
    EXPECT_EQ(std::count(s.listener.log.begin(), s.listener.log.end(), "end 200"), 1) << double_click;
    if (double_click) {
      EXPECT_EQ(s.listener.log, (Log{"end 200", "user 0.5000 1"}));
      EXPECT_EQ(s.knob.use_behaviour().get_mode(), PotBehaviour::kIdle);
      w.run_to(1000);
      EXPECT_EQ(s.knob.get_value(), 0.5) << "the reset stays";
    } else {
      w.run_to(100);
      EXPECT_EQ(s.listener.log, (Log{"end 200", "begin 200"})) << "the new press holds its own gesture";
    }
  }
}

TEST(Knob, LowerCornersJogBySweepSign) {
  struct Case {
    const char* what;
    float sweep;
    Point press;
    int direction;  // 0: a drag
  } cases[] = {
      {"default sweep, lower left", -0.75f, {37, 64}, -1},
      {"default sweep, lower right", -0.75f, {63, 64}, 1},
      {"positive sweep, lower left", 0.75f, {37, 64}, 1},
      {"positive sweep, lower right", 0.75f, {63, 64}, -1},
      {"no sweep", 0.0f, {37, 64}, 0},
      {"the centre", -0.75f, {50, 50}, 0},
      {"just above the lower-left line", -0.75f, {37, 57}, 0},
  };
  for (const auto& c : cases) {
    KnobScene s;
    s.knob.set_angle_range(0.625f, c.sweep);
    s.window.press(c.press);
    EXPECT_EQ(s.window.ups_of({"capture"}), (Log{c.direction ? "capture 0" : "capture 2"})) << c.what;
    EXPECT_EQ(s.knob.use_behaviour().get_mode(), c.direction ? PotBehaviour::kJog : PotBehaviour::kDrag) << c.what;
    s.window.run_to(500);
    const double moved = s.knob.get_value() - 0.5;
    EXPECT_EQ((moved > 0) - (moved < 0), c.direction) << c.what << ": moved " << moved;
  }
}

TEST(Knob, JogAccelerationSteeringAndTails) {
  KnobScene s;
  ControlWindow& w = s.window;
  const Point lower_left(37, 64);
  w.press(lower_left);
  EXPECT_FLOAT_EQ(s.knob.get_jog_speed(), -1.0f);
  // Held still: the speed is approached with a time constant of 8 s.
  w.run_to(1000);
  const double held = 0.5 - (1.0 - 8.0 * (1.0 - std::exp(-1.0 / 8)));
  EXPECT_NEAR(s.knob.get_value(), held, 2e-3);
  for (size_t i = 2; i < s.listener.values.size(); ++i) {
    const double step = s.listener.values[i - 1] - s.listener.values[i];
    const double before = (i > 2 ? s.listener.values[i - 2] : 0.5) - s.listener.values[i - 1];
    EXPECT_GT(step, before) << "accelerating, " << i;
  }

  // Sideways from the press: 4 pixels do nothing, 5 steer at once.
  w.move(Point(lower_left.get_x() + 4, 64));
  EXPECT_FALSE(s.knob.use_behaviour().is_steered());
  w.move(Point(lower_left.get_x() + 5, 64));
  EXPECT_TRUE(s.knob.use_behaviour().is_steered());
  EXPECT_FLOAT_EQ(s.knob.get_jog_speed(), 25.0f / 65536);
  double before = s.knob.get_value();
  w.run_to(1030);
  EXPECT_NEAR(s.knob.get_value() - before, 0.03 * 25.0 / 65536, 1e-12) << "the new speed at once";
  w.move(Point(lower_left.get_x() - 200, 64));
  EXPECT_FLOAT_EQ(s.knob.get_jog_speed(), -40000.0f / 65536);
  w.run_to(1060);

  // Released while steered: the speed stays, with code 200, until the end.
  w.clock.set_ms(1065);
  w.release(lower_left);
  s.listener.codes.clear();
  w.run_to(3000);
  EXPECT_EQ(s.knob.get_value(), 0.0);
  for (int code : s.listener.codes) EXPECT_EQ(code, 200);
  EXPECT_EQ(w.timers.get_nbr_timers(), 0) << "stopped at the end of the range";

  // Unsteered and released: the speed decays at 8 per second, still the
  // gesture (code 200), which ends when the value stops.
  KnobScene u;
  u.window.press(Point(63, 64));
  u.window.run_to(1000);
  const double at_release = u.knob.get_value();
  u.window.release(Point(63, 64));
  u.listener.values.clear();
  u.listener.codes.clear();
  u.window.run_to(3000);
  ASSERT_GE(u.listener.values.size(), 3u);
  for (int code : u.listener.codes) EXPECT_EQ(code, 200);
  EXPECT_EQ(u.listener.log.back(), "end 200");
  const double first = u.listener.values[0] - at_release, second = u.listener.values[1] - u.listener.values[0];
  EXPECT_NEAR(second / first, 0.76, 1e-6);
  EXPECT_EQ(u.window.timers.get_nbr_timers(), 0);
  EXPECT_EQ(u.knob.use_behaviour().get_mode(), PotBehaviour::kIdle);
}

TEST(Knob, DoubleClickResetsDisabledKnobIgnoresPresses) {
  KnobScene s(0.2);
  ControlWindow& w = s.window;
  w.press(s.centre);
  w.clock.set_ms(5);
  w.release(s.centre);
  w.run_to(200);
  EXPECT_EQ(s.knob.use_behaviour().get_mode(), PotBehaviour::kIdle) << "the first click's drag has ended";
  s.listener.log.clear();
  w.ups.clear();
  w.press(s.centre, 1);
  EXPECT_EQ(s.listener.log, (Log{"user 0.5000 1"})) << "the control's default, code 1";
  EXPECT_EQ(w.ups_of({"capture", "timer"}), Log{});
  w.release(s.centre);

  s.knob.set_value(0.3, 1);
  s.knob.disable();
  s.listener.log.clear();
  w.ups.clear();
  w.press(s.centre);
  EXPECT_TRUE(s.listener.log.empty());
  EXPECT_TRUE(w.ups.empty());
  w.run_to(400);
  EXPECT_EQ(s.knob.get_value(), 0.3);
  w.press(s.centre, 1);
  EXPECT_EQ(s.listener.log, (Log{"user 0.5000 1"})) << "the reset also reaches a disabled knob";
}

TEST(Knob, RefusedValueEndsTheInteraction) {
  KnobScene s;
  ControlWindow& w = s.window;
  w.press(s.centre);
  w.run_to(10);  // asks may_begin_gesture once
  s.listener.refuse_from = 2;
  w.ups.clear();
  w.clock.set_ms(20);
  w.move(Point(0, -10));
  EXPECT_EQ(s.knob.get_value(), 0.5);
  EXPECT_EQ(w.ups_of({"clear", "release"}), (Log{"clear", "release"}));
  EXPECT_EQ(s.knob.use_behaviour().get_mode(), PotBehaviour::kIdle);
  s.listener.refuse_from = -1;
  w.move(Point(0, -10));
  w.run_to(500);
  EXPECT_EQ(s.knob.get_value(), 0.5);
}

TEST(Knob, RefusedCaptureOrTimerDoesNothingMore) {
  for (bool capture : {false, true}) {
    KnobScene s;
    s.window.grant_capture = capture;
    s.window.grant_timer = false;
    s.window.press(s.centre);
    EXPECT_EQ(s.knob.use_behaviour().get_mode(), PotBehaviour::kIdle) << capture;
    EXPECT_EQ(s.window.ups_of({"capture", "timer", "release", "clear"}),
              capture ? (Log{"capture 2", "timer 0.03", "release"}) : (Log{"capture 2"}));
    s.window.move(Point(0, -10));
    s.window.run_to(100);
    EXPECT_EQ(s.knob.get_value(), 0.5);
  }
}

}  // namespace
}  // namespace pengui
