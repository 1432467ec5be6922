// Flip-flops and push buttons: the frame shown along a transition or a press
// animation (read from painted pixels, one colour per frame), the value and
// the events at the press, and disabled buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_window.h"
#include "pengui/FlipFlop.h"
#include "pengui/PushButton.h"
#include "pengui/RenderingBufferMemory.h"

namespace pengui {
namespace {

using test::ControlWindow;
using test::Log;
using test::PictureSet;
using test::RecordingListener;

// The top byte is zero and shown_frame masks it off, so only the three colour bytes are compared;
// the background matches no frame colour.
constexpr uint32_t kBackground = 0x00101010u;

// Frame i is a solid 10 x 10 square of its own colour.
uint32_t frame_color(int i) { return 0x00204080u + uint32_t(i) * 0x00280800u; }

// The frame a control at (20, 20) shows, or -1.
int shown_frame(ControlWindow& window, int frames) {
  // A one-pixel buffer painted through the one-pixel rectangle at (25, 25), the middle of a 10 x
  // 10 control at (20, 20), holds only that point's colour. An unpainted pixel stays background
  // and gives -1.
  RenderingBufferMemory buffer(Point(1, 1));
  buffer.fill(kBackground);
  window.paint(buffer, Rect(25, 25, 26, 26));
  // Pictures are made opaque, with 0xff in the top byte, while frame_color leaves it zero, hence
  // the mask.
  for (int i = 0; i < frames; ++i)
    if ((buffer.get_pixel(0, 0) & 0xffffffu) == frame_color(i)) return i;
  return -1;
}

// The member-function pointer lets FlipFlop::set_state_pic and PushButton::set_frame_pic share one
// loop.
template <class Control>
void set_frames(PictureSet& pics, Control& control, int n,
                void (Control::*set_pic)(int, const Picture&)) {
  for (int i = 0; i < n; ++i) {
    // Opaque, so a painted pixel carries the frame's colour unmixed with the background.
    const uint32_t c = 0xff000000u | frame_color(i);
    (control.*set_pic)(i, pics.make(10, 10, Point(0, 0), [c](int, int) { return c; }));
  }
}

struct FlipFlopScene {
  FlipFlopScene(int frames, double seconds, double value = 0.0)
      : flip(Point(20, 20), &listener, value, Point(10, 10)), frames(frames) {
    flip.set_nbr_states(frames);
    set_frames(pics, flip, frames, &FlipFlop::set_state_pic);
    flip.set_transition_time(seconds);
    window.add(flip);
  }
  int shown() { return shown_frame(window, frames); }

  // Members are built in this order, so the listener exists before flip receives its address. They
  // are destroyed in reverse, so flip goes first.
  PictureSet pics;
  ControlWindow window;
  RecordingListener listener;
  FlipFlop flip;
  int frames;
};

// A tick's time and the frame then shown. No sample lies exactly on a
// threshold: milliseconds turned into seconds carry rounding either way.
struct Sample {
  int64_t ms;
  int frame;
};

// With 5 frames over 1 s, the frame is the elapsed fraction times 4, rounded. At 126 ms, 0.126 x 4
// = 0.504 gives frame 1, and at 124 ms, 0.496 gives 0. The switches therefore fall at 125, 375,
// 625 and 875 ms.
TEST(FlipFlop, TransitionTimelines) {
  struct Case {
    const char* what;
    int frames;
    double seconds;
    double start;
    std::vector<Sample> samples;  // after the press at 0 ms
  } cases[] = {
      {"2 frames, 0.3 s: the switch halfway",
       2,
       0.3,
       0.0,
       {{0, 0}, {30, 0}, {120, 0}, {149, 0}, {151, 1}, {180, 1}, {299, 1}, {301, 1}}},
      {"5 frames, 1 s, from 0 to 1",
       5,
       1.0,
       0.0,
       {{0, 0}, {124, 0}, {126, 1}, {374, 1}, {376, 2}, {624, 2}, {626, 3}, {874, 3}, {876, 4}, {999, 4}, {1001, 4}}},
      {"5 frames, 1 s, from 1 to 0", 5, 1.0, 1.0, {{0, 4}, {124, 4}, {126, 3}, {626, 1}, {876, 0}, {1001, 0}}},
  };
  for (const auto& c : cases) {
    FlipFlopScene s(c.frames, c.seconds, c.start);
    EXPECT_EQ(s.window.press(Point(25, 25)), 1) << c.what;
    EXPECT_EQ(s.flip.get_value(), 1 - c.start) << c.what << ": the value flips at the press";
    EXPECT_EQ(s.listener.log, (Log{"user " + test::fmt(1 - c.start) + " 200"})) << c.what;
    EXPECT_EQ(s.window.ups_of({"timer"}), (Log{"timer 0.03"})) << c.what;
    for (const auto& sample : c.samples) {
      // Each sample drives a pass of the flip-flop's timer at that time, then the painted pixel is
      // read.
      s.window.notify(s.flip, sample.ms);
      EXPECT_EQ(s.shown(), sample.frame) << c.what << " at " << sample.ms << " ms";
    }
    // The last sample lies past the transition time, so the transition has ended and its timer has
    // been cleared exactly once.
    EXPECT_FALSE(s.flip.is_in_transition()) << c.what;
    EXPECT_EQ(s.window.ups_of({"clear"}), (Log{"clear"})) << c.what;
  }
}

TEST(FlipFlop, ImmediateOutsideValuesDoubleClicksAndDisabled) {
  // Transition 0: redrawn at once, no timer.
  {
    FlipFlopScene s(2, 0.0);
    s.window.press(Point(25, 25));
    EXPECT_EQ(s.window.ups_of({"timer"}), Log{});
    EXPECT_EQ(s.shown(), 1);
  }
  // 0.3 from outside shows state 0; a press goes to 1.
  {
    FlipFlopScene s(2, 0.0);
    // 0.3 lies below the halfway point, so state 0 is drawn. The press then goes to the value 1,
    // not to 1 - 0.3.
    s.flip.set_value(0.3, 100);
    EXPECT_EQ(s.shown(), 0);
    s.window.press(Point(25, 25));
    EXPECT_EQ(s.flip.get_value(), 1.0);
  }
  // A double click toggles twice.
  {
    FlipFlopScene s(2, 0.3);
    s.window.press(Point(25, 25));
    s.window.release(Point(25, 25));
    s.window.press(Point(25, 25), 1);
    EXPECT_EQ(s.flip.get_value(), 0.0);
    // The log reads timer, clear, timer: the second press clears the running timer before starting
    // a new one.
    EXPECT_EQ(s.window.ups_of({"timer", "clear"}), (Log{"timer 0.03", "clear", "timer 0.03"}))
        << "the second press restarts the transition";
  }
  // Disabled, and releases: nothing, not consumed.
  {
    FlipFlopScene s(2, 0.3);
    // A release never consumes, even while enabled.
    EXPECT_EQ(s.window.release(Point(25, 25)), 0);
    s.flip.disable();
    EXPECT_EQ(s.window.press(Point(25, 25)), 0);
    EXPECT_EQ(s.flip.get_value(), 0.0);
    EXPECT_TRUE(s.listener.log.empty());
  }
}

TEST(FlipFlop, AutoTransitionOnAValueFromOutside) {
  FlipFlopScene s(5, 1.0);
  s.flip.set_auto_transition(true);
  s.shown();
  EXPECT_EQ(s.window.ups_of({"timer"}), Log{}) << "value 0 at the first redraw: nothing to animate";
  // The clock stands at 100 ms when the value arrives, and later times in this test are counted
  // from there.
  s.window.clock.set_ms(100);
  s.flip.set_value(1.0, 100);
  EXPECT_EQ(s.window.ups_of({"timer"}), Log{}) << "the value alone starts nothing";
  s.shown();
  EXPECT_EQ(s.window.ups_of({"timer"}), (Log{"timer 0.03"})) << "the next redraw does";
  s.window.notify(s.flip, 100 + 400);
  // 400 ms into a 1 s transition: 0.4 x 4 = 1.6 rounds to frame 2.
  EXPECT_EQ(s.shown(), 2);
  s.window.notify(s.flip, 100 + 1001);
  EXPECT_EQ(s.shown(), 4);
  EXPECT_FALSE(s.flip.is_in_transition());
  s.shown();
  // The log still holds only the one timer line from the earlier redraw.
  EXPECT_EQ(s.window.ups_of({"timer"}), (Log{"timer 0.03"})) << "no new transition for the same value";

  // A new flip-flop whose value is not 0 animates at its first redraw.
  FlipFlopScene fresh(5, 1.0, 1.0);
  fresh.flip.set_auto_transition(true);
  fresh.shown();
  // Its value is 1, not 0, so the first redraw already has something to animate.
  EXPECT_EQ(fresh.window.ups_of({"timer"}), (Log{"timer 0.03"}));
}

struct ButtonScene {
  explicit ButtonScene(int frames) : button(Point(20, 20), &listener, 0.0, Point(10, 10)), frames(frames) {
    button.set_nbr_frames(frames);
    set_frames(pics, button, frames, &PushButton::set_frame_pic);
    window.add(button);
  }
  int shown() { return shown_frame(window, frames); }

  PictureSet pics;
  ControlWindow window;
  RecordingListener listener;
  PushButton button;
  int frames;
};

// The click is sent at the press. The samples then track frames rising to the last and falling
// back to 0 within about 0.1 s.
TEST(PushButton, PressAnimationTimelines) {
  struct Case {
    const char* what;
    int frames;
    std::vector<Sample> samples;
  } cases[] = {
      {"2 frames: pressed until 0.05 s", 2, {{2, 1}, {30, 1}, {49, 1}, {51, 0}, {99, 0}, {101, 0}}},
      {"4 frames: 1, 2, 3, then 3, 2, 1, 0",
       4,
       {{2, 1}, {10, 1}, {30, 2}, {45, 3}, {48, 3}, {52, 2}, {65, 2}, {75, 1}, {85, 1}, {95, 0}, {101, 0}}},
  };
  for (const auto& c : cases) {
    ButtonScene s(c.frames);
    EXPECT_EQ(s.window.press(Point(25, 25)), 1) << c.what;
    EXPECT_EQ(s.listener.log, (Log{"event 0 click"})) << c.what << ": told at the press";
    EXPECT_EQ(s.window.ups_of({"timer"}), (Log{"timer 0.03"})) << c.what;
    // The release neither consumes nor adds an event.
    EXPECT_EQ(s.window.release(Point(25, 25)), 0) << c.what;
    EXPECT_EQ(s.listener.log.size(), 1u) << c.what << ": nothing at the release";
    for (const auto& sample : c.samples) {
      s.window.notify(s.button, sample.ms);
      EXPECT_EQ(s.shown(), sample.frame) << c.what << " at " << sample.ms << " ms";
    }
    EXPECT_FALSE(s.button.is_animating()) << c.what;
    EXPECT_EQ(s.window.ups_of({"clear"}), (Log{"clear"})) << c.what;
  }
}

TEST(PushButton, NoAnimationDoubleClicksRestartsAndDisabled) {
  {
    ButtonScene s(2);
    s.button.set_anim_time(0);
    s.window.press(Point(25, 25));
    EXPECT_EQ(s.listener.log, (Log{"event 0 click"}));
    EXPECT_EQ(s.window.ups_of({"timer"}), Log{});
    // With an animation time of 0, no timer is asked for and frame 0 is drawn right after the
    // press.
    EXPECT_EQ(s.shown(), 0);
  }
  {
    ButtonScene s(4);
    s.window.press(Point(25, 25));
    s.window.release(Point(25, 25));
    s.window.notify(s.button, 30);
    s.window.clock.set_ms(60);
    // The second press comes 60 ms in, with the first animation still running, and restarts it.
    s.window.press(Point(25, 25), 1);
    EXPECT_EQ(s.listener.log, (Log{"event 0 click", "event 0 click"})) << "once for each press of a double click";
    EXPECT_EQ(s.window.ups_of({"timer", "clear"}), (Log{"timer 0.03", "clear", "timer 0.03"}));
    s.window.notify(s.button, 60 + 30);
    // 30 ms after the second press shows frame 2, the same frame the 4-frame timeline shows 30 ms
    // after a first press.
    EXPECT_EQ(s.shown(), 2) << "the animation starts again at the second press";
  }
  {
    ButtonScene s(2);
    s.button.disable();
    EXPECT_EQ(s.window.press(Point(25, 25)), 0);
    EXPECT_TRUE(s.listener.log.empty());
    EXPECT_EQ(s.window.ups_of({"timer"}), Log{});
    // Frame 0 at 0.7 over the background.
    RenderingBufferMemory buffer(Point(1, 1));
    buffer.fill(kBackground);
    s.window.paint(buffer, Rect(25, 25, 26, 26));
    // A disabled button draws frame 0 at 70 % over the background, checked channel by channel.
    const uint32_t got = buffer.get_pixel(0, 0), c = frame_color(0);
    for (int n = 0; n < 3; ++n) {
      // n = 0, 1, 2 takes the three colour bytes from the lowest up. For n = 0, b = 16 and f =
      // 128, so the expected value is 16 + 112 x 0.7 = 94.4.
      const int b = int(kBackground >> (8 * n) & 255), f = int(c >> (8 * n) & 255);
      // A tolerance of 1.5 allows for the rounding of the blend to whole channel values.
      EXPECT_NEAR(int(got >> (8 * n) & 255), b + (f - b) * 0.7, 1.5) << "channel " << n;
    }
  }
}

}  // namespace
}  // namespace pengui
