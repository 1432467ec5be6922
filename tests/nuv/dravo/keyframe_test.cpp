// Key-framed properties driven the way the render thread drives them: the
// test records on the GUI side, then moves the drawing clock itself; each
// frame applies the committed records (order 0) and then animates (order 1).
// A record applied in a frame starts its key frames at the previous frame's
// time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "keyframe_fixture.h"
#include "nuv/dravo/TypeBool.h"
#include "nuv/dravo/TypeColor.h"
#include "nuv/dravo/TypeEnum.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/TypePoint.h"
#include "nuv/dravo/TypeRect.h"
#include "nuv/dravo/TypeString.h"

using namespace nuv::dravo;
using dravo_test::CountingOwner;

namespace {

class KeyFrames : public dravo_test::ClockFixture {
 protected:
  CountingOwner owner;
};

using Float = TypeFloat<CountingOwner>;

}  // namespace

TEST_F(KeyFrames, AZeroDurationStepIsInForceInTheTickThatAppliesIt) {
  Float p(&owner, &CountingOwner::changed, &CountingOwner::pre_changed);
  frame(1.0);
  p = 0.75f;  // clear, then a step of the default duration 0
  EXPECT_FLOAT_EQ(p.get(), 0.75f);
  EXPECT_FLOAT_EQ(p.get_current(), 0.0f);  // nothing applied yet
  frame(1.016);
  EXPECT_FLOAT_EQ(p.get_current(), 0.75f);
  EXPECT_FLOAT_EQ(p.get_previous(), 0.75f);  // settled as it left the animator
  EXPECT_FALSE(p.is_animating());
  EXPECT_EQ(Animator::use_instance().get_nbr_active(), 0);
  EXPECT_EQ(owner._changes, 1);
  EXPECT_EQ(owner._pre_changes, 1);

  // A bool stepping at the end of 0.25 s: false until the time is over, then
  // true and out of the animator in that same tick.
  TypeBool<CountingOwner> b(&owner, &CountingOwner::changed);
  frame(2.0);
  b.start_transition(true, 0.25);
  frame(2.1);
  EXPECT_FALSE(b.get_current());
  EXPECT_TRUE(b.is_animating());
  frame(2.2499);
  EXPECT_FALSE(b.get_current());
  frame(2.25);
  EXPECT_TRUE(b.get_current());
  EXPECT_FALSE(b.is_animating());
}

TEST_F(KeyFrames, EachEasingThroughAPropertyAtAQuarterAndAtTheEnd) {
  struct Case {
    const char* name;
    TransitionFunction f;
    float at_quarter;
  };
  const Case cases[] = {
      {"step_end", transition_step_end, 0.0f},
      {"step_begin", transition_step_begin, 1.0f},
      {"linear", transition_linear, 0.25f},
      {"ease_in", transition_ease_in, 0.0625f},
      {"ease_out", transition_ease_out, 0.4375f},
      {"ease_in_out", transition_ease_in_out, 0.15625f},
      // 0.25 * (e^-0.25 * sin(pi) + 1 - e^-2.5)
      {"oscillate", transition_oscillate, 0.229479f},
  };
  double t = 10;
  for (const Case& c : cases) {
    Float p(&owner, &CountingOwner::changed);
    frame(t);
    p.start_transition(1.0f, 1.0, c.f);
    frame(t + 0.25);
    EXPECT_NEAR(p.get_current(), c.at_quarter, 1e-5f) << c.name;
    frame(t + 0.5);
    if (c.f == transition_linear) {
      EXPECT_FLOAT_EQ(p.get_current(), 0.5f);
    }
    // The last frame's end is its end value, whatever the easing gives at 1.
    frame(t + 1.0);
    EXPECT_FLOAT_EQ(p.get_current(), 1.0f) << c.name;
    EXPECT_FALSE(p.is_animating()) << c.name;
    t += 2;
  }
}

TEST_F(KeyFrames, TransitionsOfOnePassPlayInSequenceWithInclusiveFrameEnds) {
  Float p(&owner, &CountingOwner::changed);
  frame(0.0);
  p.start_transition(1.0f, 1.0, transition_oscillate);
  p.start_transition(2.0f, 1.0, transition_linear);
  p.start_transition(4.0f, 2.0, transition_linear);
  frame(0.5);
  auto& frames = p.use_key_frames();
  ASSERT_EQ(frames.size(), 3u);
  auto second = ++frames.begin();
  EXPECT_DOUBLE_EQ(second->t_start, 1.0);  // the first's end, from its end value
  EXPECT_FLOAT_EQ(second->value_start, 1.0f);
  EXPECT_DOUBLE_EQ(frames.back().t_start, 2.0);
  EXPECT_DOUBLE_EQ(frames.back().t_end, 4.0);

  struct Step {
    double t;
    float value;
    size_t frames_left;
  };
  const Step steps[] = {
      // On the boundary the earlier frame is evaluated: the oscillation at its
      // end (about 0.25), not the next frame's start (1).
      {1.0, 0.249989f, 3},
      {1.5, 1.5f, 2},
      {3.0, 3.0f, 1},
      {4.0, 4.0f, 0},
  };
  for (const Step& s : steps) {
    frame(s.t);
    EXPECT_NEAR(p.get_current(), s.value, 1e-5f) << s.t;
    EXPECT_EQ(frames.size(), s.frames_left) << s.t;
  }
  EXPECT_FALSE(p.is_animating());
}

TEST_F(KeyFrames, ASetDuringATransitionStopsItAndNotifiesEvenWithoutChange) {
  Float p(&owner, &CountingOwner::changed, &CountingOwner::pre_changed);
  frame(10.0);
  p.start_transition(1.0f, 1.0, transition_linear);
  frame(10.5);
  EXPECT_FLOAT_EQ(p.get_current(), 0.5f);
  const int changes = owner._changes;
  p.set(0.5f);
  frame(10.6);
  EXPECT_FLOAT_EQ(p.get_current(), 0.5f);
  EXPECT_FLOAT_EQ(p.get_previous(), 0.5f);
  EXPECT_EQ(owner._changes, changes + 1);
  EXPECT_FALSE(p.is_animating());
  EXPECT_TRUE(p.use_key_frames().is_empty());
  frame(11.5);
  EXPECT_FLOAT_EQ(p.get_current(), 0.5f);
  EXPECT_EQ(owner._changes, changes + 1);
}

TEST_F(KeyFrames, ClearingFreezesTheValueAndAReassignmentStartsFromIt) {
  Float frozen(&owner, &CountingOwner::changed);
  Float reassigned(&owner, &CountingOwner::changed);
  frame(20.0);
  frozen.start_transition(10.0f, 1.0, transition_linear);
  reassigned.start_transition(10.0f, 1.0, transition_linear);
  frame(20.3);
  EXPECT_NEAR(frozen.get_current(), 3.0f, 1e-5f);
  frozen.post_clear_key_frames();
  reassigned.post_clear_key_frames();
  reassigned.start_transition(0.0f, 1.0, transition_linear);
  frame(20.8);
  // Where the animation stood at the last tick (20.3), not its end.
  EXPECT_NEAR(frozen.get_current(), 3.0f, 1e-5f);
  EXPECT_FALSE(frozen.is_animating());
  // From 3 at 20.3 towards 0 at 21.3.
  ASSERT_EQ(reassigned.use_key_frames().size(), 1u);
  EXPECT_DOUBLE_EQ(reassigned.use_key_frames().front().t_start, 20.3);
  EXPECT_NEAR(reassigned.get_current(), 1.5f, 1e-5f);
  frame(22.0);
  EXPECT_NEAR(frozen.get_current(), 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(reassigned.get_current(), 0.0f);
}

TEST_F(KeyFrames, ALoopOfTwoStepBeginFramesAlternatesUntilCleared) {
  Float opacity(&owner, &CountingOwner::changed);
  frame(40.0);
  opacity.start_transition(1.0f, 0.5, transition_step_begin);
  opacity.start_transition(0.0f, 0.5, transition_step_begin);
  opacity.start_loop();
  struct Step {
    double t;
    float value;
  };
  const Step steps[] = {{40.1, 1}, {40.5, 1}, {40.6, 0}, {40.9, 0}, {41.2, 1},
                        {41.7, 0}, {43.1, 1}, {43.6, 0}, {45.3, 1}};
  for (const Step& s : steps) {
    frame(s.t);
    EXPECT_FLOAT_EQ(opacity.get_current(), s.value) << s.t;
    EXPECT_TRUE(opacity.is_animating()) << s.t;
    EXPECT_EQ(opacity.use_key_frames().size(), 2u) << s.t;  // never erased
  }
  EXPECT_TRUE(opacity.is_looping());
  EXPECT_DOUBLE_EQ(opacity.get_loop_period(), 1.0);
  EXPECT_DOUBLE_EQ(opacity.use_key_frames().front().t_start, 45.0);  // moved by whole periods
  opacity.post_clear_key_frames();
  frame(45.6);
  EXPECT_FLOAT_EQ(opacity.get_current(), 1.0f);
  EXPECT_FALSE(opacity.is_animating());
  EXPECT_FALSE(opacity.is_looping());
  frame(46.9);
  EXPECT_FLOAT_EQ(opacity.get_current(), 1.0f);
}

// What a picture taker asks before it trusts unchanged pixels: an eased fade
// from a faint value barely moves in its first frames, yet it is under way
// until its end; a loop never ends by itself and is not waited for.
TEST_F(KeyFrames, TheAnimatorCountsTransitionsUnderWayButNotLoops) {
  Animator& animator = Animator::use_instance();
  Float pulse(&owner, &CountingOwner::changed);
  Float fade(&owner, &CountingOwner::changed);
  frame(60.0);
  pulse.start_transition(1.0f, 0.5, transition_ease_in_out);
  pulse.start_transition(0.0f, 0.5, transition_ease_in_out);
  pulse.start_loop();
  fade.set(0.02f);
  frame(60.1);
  EXPECT_EQ(animator.get_nbr_active(), 1);
  EXPECT_EQ(animator.get_nbr_ending(), 0);

  fade.start_transition(0.0f, 0.5, transition_ease_in_out);
  frame(60.116);
  frame(60.132);
  EXPECT_GT(fade.get_current(), 0.0195f);  // not a visible step yet
  EXPECT_EQ(animator.get_nbr_ending(), 1);
  frame(60.59);
  EXPECT_EQ(animator.get_nbr_ending(), 1);
  frame(60.6);
  EXPECT_FLOAT_EQ(fade.get_current(), 0.0f);
  EXPECT_EQ(animator.get_nbr_ending(), 0);
  EXPECT_EQ(animator.get_nbr_active(), 1);  // the loop goes on

  pulse.post_clear_key_frames();
  frame(60.7);
  EXPECT_EQ(animator.get_nbr_active(), 0);
  EXPECT_EQ(animator.get_nbr_ending(), 0);
}

TEST_F(KeyFrames, ALoopNeedsTwoFramesThatTakeTime) {
  struct Case {
    const char* name;
    double second_duration;  // below 0: no second frame
  };
  const Case cases[] = {{"one frame", -1}, {"one timed frame", 0.0}};
  double t = 50;
  for (const Case& c : cases) {
    Float p(&owner, &CountingOwner::changed);
    frame(t);
    p.start_transition(1.0f, 0.5, transition_linear);
    if (c.second_duration >= 0) p.start_transition(2.0f, c.second_duration, transition_linear);
    p.start_loop();
    frame(t + 0.1);
    EXPECT_FALSE(p.is_looping()) << c.name;
    frame(t + 0.5);
    EXPECT_FLOAT_EQ(p.get_current(), c.second_duration >= 0 ? 2.0f : 1.0f) << c.name;
    EXPECT_FALSE(p.is_animating()) << c.name;
    t += 1;
  }
}

TEST_F(KeyFrames, TextsKeepTheOldValueUntilTheEndAndLiveInTheirCells) {
  TypeString<CountingOwner> text(&owner, &CountingOwner::changed);
  const std::string first(300, 'a');
  const std::string second = "short";
  frame(60.0);
  text.set(first);
  text.start_transition(second, 0.5, transition_linear);
  text.start_transition(first + "!", 0.5, transition_linear);
  frame(60.25);
  EXPECT_EQ(text.get_current(), first);
  frame(60.5);
  EXPECT_EQ(text.get_current(), second);
  frame(60.75);
  EXPECT_EQ(text.get_current(), second);
  frame(61.0);
  EXPECT_EQ(text.get_current(), first + "!");
  EXPECT_FALSE(text.is_animating());
}

TEST_F(KeyFrames, CompositesSetEachComponentWithItsOwnNotice) {
  TypePoint<CountingOwner> point(&owner, &CountingOwner::changed);
  TypeColor<CountingOwner> color(&owner, &CountingOwner::changed);
  EXPECT_EQ(owner._animatables.size(), 6u);  // x, y, then a, r, g, b
  enum class Mode { First, Second };
  TypeRect<CountingOwner> rect(&owner, &CountingOwner::changed, nullptr, nuv::wexa::Rect(1, 2, 3, 4));
  TypeEnum<CountingOwner, Mode, Mode::Second> mode(&owner, &CountingOwner::changed);
  EXPECT_EQ(owner._animatables.size(), 11u);
  EXPECT_EQ(rect.get_current(), nuv::wexa::Rect(1, 2, 3, 4));
  EXPECT_EQ(mode.get_current(), Mode::Second);
  frame(70.0);
  point.set(nuv::wexa::Point(3, 4));
  color.start_transition(nuv::ulix::Color(1.0f, 0.5f, 0.25f, 0.0f), 1.0, transition_linear);
  frame(70.5);
  EXPECT_EQ(point.get_current(), nuv::wexa::Point(3, 4));
  EXPECT_EQ(point.get(), nuv::wexa::Point(3, 4));
  const nuv::ulix::Color mid = color.get_current();
  EXPECT_FLOAT_EQ(mid.get_a(), 0.5f);
  EXPECT_FLOAT_EQ(mid.get_r(), 0.25f);
  EXPECT_FLOAT_EQ(mid.get_g(), 0.125f);
  EXPECT_FLOAT_EQ(mid.get_b(), 0.0f);
  // Two set notices, then the three channels that moved (blue stays 0).
  EXPECT_EQ(owner._changes, 2 + 3);
}

TEST_F(KeyFrames, TheAnimatorTicksAListenerAddedAfterTheCurrentOneInTheSameWalk) {
  struct Probe : AnimatorListener {
    void tick(double t) override {
      ticks.push_back(t);
      if (on_tick) on_tick();
    }
    std::vector<double> ticks;
    std::function<void()> on_tick;
  };
  Probe probes[2];  // ordered by address, as the animator orders them
  Animator& animator = Animator::use_instance();
  probes[0].on_tick = [&] {
    animator.add(probes[1]);
    animator.remove(probes[0]);
  };
  animator.add(probes[0]);
  frame(1.0);
  EXPECT_EQ(probes[0].ticks, std::vector<double>{1.0});
  EXPECT_EQ(probes[1].ticks, std::vector<double>{1.0});
  frame(2.0);
  EXPECT_EQ(probes[0].ticks.size(), 1u);  // removed during its own tick
  EXPECT_EQ(probes[1].ticks, (std::vector<double>{1.0, 2.0}));
  animator.remove(probes[1]);
  frame(3.0);
  EXPECT_EQ(probes[1].ticks.size(), 2u);
  EXPECT_EQ(animator.get_nbr_active(), 0);
}
