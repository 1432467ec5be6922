// A window's tool tip, headless: where a show places the tip, and how its
// opacity goes with the drawing clock moved by the test (render side played
// on the test's thread, see keyframe_fixture.h). Key frames start at the
// last frame's time, so a frame at time t comes before each show or hide. The tip's font has no
// resource here, so its text measures 0 wide: the tip is 14 wide for
// placement and its box 34.
#include <gtest/gtest.h>

#include <memory>

#include "../dravo/keyframe_fixture.h"
#include "nuv/dravo/Layer.h"
#include "nuv/ulix/View.h"
#include "nuv/wexa/BundleView.h"
#include "nuv/wexa/ToolTipSafeLink.h"

namespace {

namespace wexa = nuv::wexa;

class ToolTip : public dravo_test::ClockFixture {
 protected:
  void SetUp() override {
    ClockFixture::SetUp();
    view.set_size(wexa::Size(200, 100));
    root = std::make_unique<wexa::BundleView>(view);
    frame(0);
  }
  void TearDown() override {
    root.reset();
    frame(100);
    ClockFixture::TearDown();
  }
  float opacity() { return root->use_tool_tip()._opacity.get_current(); }

  nuv::ulix::View view;
  std::unique_ptr<wexa::BundleView> root;
};

TEST_F(ToolTip, LivesInTheOverlayPlane) {
  auto* overlay = static_cast<nuv::dravo::Layer*>(root->get_slot_layer(wexa::BundleView::Plane_OVERLAY));
  ASSERT_EQ(overlay->get_children().size(), 1u);
  EXPECT_EQ(root->get_tool_tip_id(), 0);
}

TEST_F(ToolTip, PlacedBelowAboveOrPushedInside) {
  struct Case {
    const char* name;
    wexa::Point pointer;
    wexa::Rect anchor;
    wexa::Point expected;
  };
  const Case cases[] = {
      {"below the anchor", {30.6f, 5}, {20, 10, 40, 20.5f}, {30, 32}},
      // 82 + 2 + 16 + 2 > 100: above, 18 over the anchor's top.
      {"above at the bottom edge", {30, 85}, {20, 62, 40, 20}, {30, 44}},
      {"below with just room", {30, 85}, {20, 60, 40, 20}, {30, 82}},
      // 14 wide: 200 - 14 - 2.
      {"pushed 2 px inside at the right edge", {195, 5}, {180, 10, 20, 20}, {184, 32}},
      {"both", {199, 95}, {180, 80, 20, 10}, {184, 62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wexa::ToolTipSafeLink link(7);
    root->show_tool_tip(link, c.pointer, c.anchor, "Gain");
    EXPECT_EQ(root->use_tool_tip()._position.get(), c.expected);
    frame(1);
    EXPECT_EQ(root->use_tool_tip()._position.get_current(), c.expected);
    EXPECT_EQ(root->use_tool_tip()._text.get_current(), "Gain");
    EXPECT_EQ(link.get_owner(), root.get());
    EXPECT_EQ(root->get_tool_tip_id(), 7);
  }
}

TEST_F(ToolTip, HiddenHalfASecondThenFadesInAndOut) {
  wexa::ToolTipSafeLink link(1);
  frame(10);
  root->show_tool_tip(link, {10, 10}, {0, 0, 10, 10}, "Gain");
  // The show starts at t = 10; (time, opacity) after it.
  struct Step {
    double t;
    float opacity;
  };
  for (const Step& s : {Step{10.25, 0}, Step{10.49, 0}, Step{10.5625, 0.5f}, Step{10.625, 1}, Step{11, 1}}) {
    frame(s.t);
    EXPECT_NEAR(opacity(), s.opacity, 1e-3) << "t = " << s.t;
  }
  frame(12);
  root->hide_tool_tip(link);
  EXPECT_EQ(root->get_tool_tip_id(), 0);
  for (const Step& s : {Step{12.125, 0.5f}, Step{12.25, 0}, Step{13, 0}}) {
    frame(s.t);
    EXPECT_NEAR(opacity(), s.opacity, 1e-3) << "t = " << s.t;
  }
}

TEST_F(ToolTip, ShowingAgainRestartsTheDelay) {
  wexa::ToolTipSafeLink link(1);
  root->show_tool_tip(link, {10, 10}, {0, 0, 10, 10}, "Gain");
  frame(10);
  frame(11);
  ASSERT_NEAR(opacity(), 1, 1e-3);
  frame(20);
  root->show_tool_tip(link, {10, 10}, {0, 0, 10, 10}, "Gain");
  frame(20.25);
  EXPECT_NEAR(opacity(), 0, 1e-3);
}

TEST_F(ToolTip, OnlyTheLinkWhoseTipShowsHidesIt) {
  struct Case {
    const char* name;
    bool destroy;  // hide by destroying the other link instead of asking
  };
  double t = 30;
  for (const Case& c : {Case{"hide", false}, Case{"destroy", true}}) {
    SCOPED_TRACE(c.name);
    frame(t);
    auto first = std::make_unique<wexa::ToolTipSafeLink>(1);
    wexa::ToolTipSafeLink second(2);
    root->show_tool_tip(*first, {10, 10}, {0, 0, 10, 10}, "One");
    root->show_tool_tip(second, {10, 10}, {0, 0, 10, 10}, "Two");
    frame(t + 1);
    if (c.destroy)
      first.reset();
    else
      root->hide_tool_tip(*first);
    EXPECT_EQ(root->get_tool_tip_id(), 2);
    frame(t + 2);
    frame(t + 3);
    EXPECT_NEAR(opacity(), 1, 1e-3);
    EXPECT_EQ(root->use_tool_tip()._text.get_current(), "Two");
    // A link that never showed a tip hides nothing either.
    { wexa::ToolTipSafeLink never(2); }
    EXPECT_EQ(root->get_tool_tip_id(), 2);
    root->hide_tool_tip(second);
    frame(t + 4);
    t += 10;
  }
}

// Widgets may be torn down after their window's view: their links must then
// leave the dead view alone (ASan reports the call otherwise).
TEST_F(ToolTip, ALinkOutlivingItsViewLetsGoOfIt) {
  wexa::ToolTipSafeLink shown(1), replaced(2);
  root->show_tool_tip(replaced, {10, 10}, {0, 0, 10, 10}, "One");
  root->show_tool_tip(shown, {10, 10}, {0, 0, 10, 10}, "Two");
  frame(1);
  root.reset();
  frame(2);
  EXPECT_EQ(shown.get_owner(), nullptr);
  EXPECT_EQ(replaced.get_owner(), nullptr);
}

// A link that moves to another view is no longer known to the first.
TEST_F(ToolTip, ALinkMovedToAnotherViewIsForgottenByTheFirst) {
  nuv::ulix::View other_view;
  other_view.set_size(wexa::Size(200, 100));
  auto other = std::make_unique<wexa::BundleView>(other_view);
  {
    wexa::ToolTipSafeLink link(1);
    root->show_tool_tip(link, {10, 10}, {0, 0, 10, 10}, "One");
    other->show_tool_tip(link, {10, 10}, {0, 0, 10, 10}, "Two");
    EXPECT_EQ(link.get_owner(), other.get());
  }
  frame(1);
  EXPECT_EQ(other->get_tool_tip_id(), 0);
  other.reset();
  frame(2);
}

TEST_F(ToolTip, BoundsFollowTheTextAndPickTheBackground) {
  EXPECT_TRUE(root->use_tool_tip().get_bounds().is_empty());
  wexa::ToolTipSafeLink link(1);
  root->show_tool_tip(link, {10, 10}, {0, 0, 10, 10}, "Gain");
  frame(1);
  EXPECT_EQ(root->use_tool_tip().get_bounds(), wexa::Rect(-10, -8, 34, 36));
  struct Case {
    float width;
    bool sprung;
  };
  for (const Case& c : {Case{34, false}, Case{60.9f, false}, Case{61, true}, Case{200, true}}) {
    EXPECT_EQ(wexa::PrimToolTip::uses_sprung_background(c.width), c.sprung) << c.width;
  }
}

}  // namespace
