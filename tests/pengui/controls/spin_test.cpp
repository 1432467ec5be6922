// The spin: the repetition of a held button on the window's timer passes,
// steps through a value list, the handle drag in both mouse modes, and what
// ends an interaction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control_window.h"
#include "pengui/MouseCompatibilitySetting.h"
#include "pengui/Spin.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::Log;
using test::PictureSet;
using test::RecordingListener;

// A 16 x 24 spin at (200, 40): up button {2, 1, 14, 11}, down button
// {2, 13, 14, 23}; optionally a handle {2, 9, 14, 15} over both.
struct SpinScene {
  explicit SpinScene(double value = 0.5, bool with_handle = false)
      : spin(Point(200, 40), &listener, value, Point(16, 24)) {
    auto solid = [](uint32_t c) { return [c](int, int) { return c; }; };
    spin.set_up_pic(pics.make(12, 10, Point(-2, -1), solid(0xff4080c0u)));
    spin.set_up_pressed_pic(pics.make(12, 10, Point(-2, -1), solid(0xff80c0ffu)));
    spin.set_down_pic(pics.make(12, 10, Point(-2, -13), solid(0xff4080c0u)));
    spin.set_down_pressed_pic(pics.make(12, 10, Point(-2, -13), solid(0xff80c0ffu)));
    if (with_handle) {
      spin.set_handle_pic(pics.make(12, 6, Point(-2, -9), solid(0xffe0e0e0u)));
      spin.set_handle_pressed_pic(pics.make(12, 6, Point(-2, -9), solid(0xffffffffu)));
    }
    window.add(spin);
  }
  const Point up{208, 45};
  const Point down{208, 60};
  const Point handle{208, 52};

  PictureSet pics;
  ControlWindow window;
  RecordingListener listener;
  Spin spin;
};

TEST(Spin, HoldingUpRepeatsSlowlyThenFast) {
  SpinScene s;
  ControlWindow& w = s.window;
  EXPECT_EQ(w.press(s.up), 1) << "the press is consumed";
  EXPECT_EQ(w.ups, (Log{"invalidate 200,40,216,64", "capture 0", "timer 0.1", "invalidate 200,40,216,64",
                        "invalidate 200,40,216,64"}));
  ASSERT_EQ(s.listener.values.size(), 1u);
  EXPECT_NEAR(s.listener.values[0], 0.501, 1e-12) << "one step at the press";

  // The window's thread timer every millisecond: a pass at most every 3 ms.
  struct Change {
    int64_t ms;
    double step;
  };
  std::vector<Change> changes;
  double last = s.spin.get_value();
  for (int64_t ms = 1; ms <= 3000; ++ms) {
    w.run_to(ms, 1);
    if (s.spin.get_value() != last) {
      changes.push_back({ms, s.spin.get_value() - last});
      last = s.spin.get_value();
    }
  }
  ASSERT_GT(changes.size(), 20u);
  size_t i = 0;
  // Nothing until 0.5 s; the tick past it starts the slow phase, the next one steps.
  EXPECT_GT(changes[0].ms, 500);
  EXPECT_LE(changes[0].ms, 620);
  for (; i < changes.size() && changes[i].ms < 2000; ++i) {
    EXPECT_NEAR(changes[i].step, 0.001, 1e-9) << changes[i].ms << " ms";
    if (i > 0) {
      EXPECT_GE(changes[i].ms - changes[i - 1].ms, 100) << changes[i].ms << " ms";
      EXPECT_LE(changes[i].ms - changes[i - 1].ms, 103) << changes[i].ms << " ms";
    }
  }
  EXPECT_GE(i, 13u) << "about 14 slow steps between 0.6 and 2.0 s";
  // The tick that passes 2.0 s adds a slow and a fast step.
  ASSERT_LT(i, changes.size());
  EXPECT_LE(changes[i].ms, 2103);
  EXPECT_NEAR(changes[i].step, 0.006, 1e-9);
  // Then fast steps every 0.03 s (the first counted from the new timer's first pass).
  for (++i; i < changes.size(); ++i) {
    EXPECT_NEAR(changes[i].step, 0.005, 1e-9) << changes[i].ms << " ms";
    EXPECT_GE(changes[i].ms - changes[i - 1].ms, 30) << changes[i].ms << " ms";
    EXPECT_LE(changes[i].ms - changes[i - 1].ms, 36) << changes[i].ms << " ms";
  }
  for (int code : s.listener.codes) EXPECT_EQ(code, 200);

  // Releasing anywhere (the capture brings it to the spin) ends it.
  w.ups.clear();
  EXPECT_EQ(w.release(Point(0, 0)), 0);
  EXPECT_EQ(w.ups_of({"clear", "release"}), (Log{"clear", "release"}));
  const double released = s.spin.get_value();
  w.run_to(4000);
  EXPECT_EQ(s.spin.get_value(), released);
  EXPECT_EQ(s.spin.get_state(), 0);
}

TEST(Spin, StepsAndValueLists) {
  const std::vector<double> five{0, 0.25, 0.5, 0.75, 1};
  struct Case {
    const char* what;
    const std::vector<double>* list;
    double step;
    double start;
    bool up;
    double expected;
  } cases[] = {
      {"up from 0.3 in the list", &five, 0.25, 0.3, true, 0.75},
      {"up from 0.5 in the list", &five, 0.25, 0.5, true, 0.75},
      {"down from 0.3 in the list", &five, 0.25, 0.3, false, 0.25},
      {"down from 0 in the list", &five, 0.25, 0.0, false, 0.0},
      {"up from 1 in the list", &five, 0.25, 1.0, true, 1.0},
      {"up from 0.9 in the list", &five, 0.25, 0.9, true, 1.0},
      {"a small step stays on the first entry not below", &five, 0.05, 0.3, true, 0.5},
      {"1/15 without a list", nullptr, 1.0 / 15, 0.5, true, 0.5 + 1.0 / 15},
      {"1/15 clamped at 1", nullptr, 1.0 / 15, 0.95, true, 1.0},
      {"1/15 clamped at 0", nullptr, 1.0 / 15, 0.05, false, 0.0},
  };
  for (const auto& c : cases) {
    SpinScene s(c.start);
    s.spin.set_step(c.step);
    s.spin.set_fast_step(c.step);
    if (c.list) s.spin.set_value_list(c.list);
    s.window.press(c.up ? s.up : s.down);
    EXPECT_NEAR(s.spin.get_value(), c.expected, 1e-12) << c.what;
  }
  SpinScene s;
  s.spin.set_value_list(&five);
  EXPECT_EQ(s.spin.find_value_index(0.3), 2);
  EXPECT_EQ(s.spin.find_value_index(0.5), 2);
  EXPECT_EQ(s.spin.find_value_index(1.5), 5);
  // An empty list steps as no list does.
  const std::vector<double> none;
  s.spin.set_value_list(&none);
  EXPECT_NEAR(s.spin.step_value(0.5, 0.1), 0.6, 1e-12);
}

TEST(Spin, HandleDragInBothMouseModes) {
  // Enhanced: movements, capture mode 2, 1/180 per pixel.
  {
    SpinScene s(0.5, true);
    EXPECT_EQ(s.window.press(s.handle), 1);
    EXPECT_EQ(s.window.ups_of({"capture", "timer"}), (Log{"capture 2"})) << "no timer for the handle";
    EXPECT_EQ(s.spin.get_state(), 4);
    EXPECT_EQ(s.window.move(Point(0, -18)), 1);
    EXPECT_NEAR(s.spin.get_value(), 0.6, 1e-12);
    EXPECT_EQ(s.window.move(Point(3, 36)), 1);
    EXPECT_NEAR(s.spin.get_value(), 0.4, 1e-12);
    s.window.release(Point(0, 0));
    EXPECT_EQ(s.window.move(Point(0, -18)), 0) << "not held any more";
  }
  // Compatibility: positions, capture mode 0, the first move only records.
  {
    SpinScene s(0.5, true);
    MouseCompatibilitySetting::use_instance().set_mode(1);
    s.window.press(s.handle);
    EXPECT_EQ(s.window.ups_of({"capture"}), (Log{"capture 0"}));
    s.window.move(Point(208, 100));
    EXPECT_EQ(s.spin.get_value(), 0.5);
    s.window.move(Point(208, 82));
    EXPECT_NEAR(s.spin.get_value(), 0.6, 1e-12);
    MouseCompatibilitySetting::use_instance().set_mode(0);
  }
  // With a list, each event's movement becomes whole entries on its own: a
  // slow drag stays put, a quick one moves.
  {
    SpinScene s(0.5, true);
    const std::vector<double> five{0, 0.25, 0.5, 0.75, 1};
    s.spin.set_value_list(&five);
    s.window.press(s.handle);
    for (int i = 0; i < 40; ++i) s.window.move(Point(0, -1));
    EXPECT_EQ(s.spin.get_value(), 0.5);
    s.window.move(Point(0, -18));
    EXPECT_EQ(s.spin.get_value(), 0.75);
  }
  // Handle under the buttons: a press on the overlap is the button's.
  {
    SpinScene s(0.5, true);
    s.spin.set_handle_on_top(false);
    s.window.press(Point(208, 50));
    EXPECT_EQ(s.spin.get_state(), 1);
    s.window.release(Point(208, 50));
    s.window.press(Point(208, 52));
    EXPECT_EQ(s.spin.get_state(), 4) << "between the buttons";
  }
}

TEST(Spin, WhatEndsARepetition) {
  // The capture taken away: stopped, and no release for a capture already gone.
  {
    SpinScene s;
    s.window.press(s.up);
    s.window.run_to(700);
    s.window.ups.clear();
    s.window.take_capture_away();
    EXPECT_EQ(s.window.ups_of({"clear", "release"}), (Log{"clear"}));
    const double v = s.spin.get_value();
    s.window.run_to(3000);
    EXPECT_EQ(s.spin.get_value(), v);
  }
  // A refused timer: the button steps once and is held without repetition.
  {
    SpinScene s;
    s.window.grant_timer = false;
    s.window.press(s.down);
    EXPECT_NEAR(s.spin.get_value(), 0.499, 1e-12);
    s.window.run_to(3000);
    EXPECT_NEAR(s.spin.get_value(), 0.499, 1e-12);
    EXPECT_EQ(s.spin.get_state(), 2);
  }
  // A refused value stops the repetition.
  {
    SpinScene s;
    s.listener.refuse_from = 3;
    s.window.press(s.up);
    s.window.run_to(3000);
    EXPECT_NEAR(s.spin.get_value(), 0.502, 1e-12);
    EXPECT_EQ(s.spin.get_state(), 0);
    EXPECT_EQ(s.window.timers.get_nbr_timers(), 0);
  }
  // A double click is two presses, each one step.
  {
    SpinScene s;
    s.window.press(s.up);
    s.window.release(s.up);
    s.window.press(s.up, 1);
    s.window.release(s.up);
    EXPECT_NEAR(s.spin.get_value(), 0.502, 1e-12);
  }
  // Disabled: not consumed, no step, redrawn.
  {
    SpinScene s;
    s.spin.disable();
    s.window.ups.clear();
    EXPECT_EQ(s.window.press(s.up), 0);
    EXPECT_EQ(s.window.ups, (Log{"invalidate 200,40,216,64"}));
    EXPECT_EQ(s.spin.get_value(), 0.5);
  }
  // Outside both buttons: still consumed, nothing held.
  {
    SpinScene s;
    EXPECT_EQ(s.window.press(Point(201, 62)), 1);
    EXPECT_EQ(s.spin.get_state(), 0);
    EXPECT_TRUE(s.listener.values.empty());
  }
}

}  // namespace
}  // namespace pengui
