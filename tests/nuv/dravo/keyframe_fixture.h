// A property owner that counts its notices, and a fixture that plays the
// render thread on the test's own thread: it puts the transaction master and
// the animator on the drawing clock and moves the clock itself, each frame
// after committing what the test recorded. Like the render thread when it
// stops, it releases the Fonts the test's measuring made.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nuv/dravo/Animatable.h"
#include "nuv/dravo/Animator.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace dravo_test {

class CountingOwner {
 public:
  void register_animatable(nuv::dravo::Animatable* a) { _animatables.push_back(a); }
  void unregister_animatable(nuv::dravo::Animatable* a) { std::replace(_animatables.begin(), _animatables.end(), a, static_cast<nuv::dravo::Animatable*>(nullptr)); }
  void changed() { ++_changes; }
  void pre_changed() { ++_pre_changes; }

  std::vector<nuv::dravo::Animatable*> _animatables;
  int _changes = 0;
  int _pre_changes = 0;
};

class ClockFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    nuv::dravo::TransactionMaster::use_instance().start();
    nuv::dravo::Animator::use_instance().start();
    nuv::ulix::Clock::use_instance().start(0.0);
  }
  void TearDown() override {
    nuv::dravo::Animator::use_instance().stop();
    nuv::dravo::TransactionMaster::use_instance().stop();
    nuv::ulix::FontManager::use_instance().release_all();
  }
  // One render frame at time t: what was recorded is committed, applied,
  // then animated.
  static void frame(double t) {
    nuv::dravo::TransactionMaster::use_instance().commit();
    nuv::ulix::Clock::use_instance().tick(t);
  }
};

}  // namespace dravo_test
