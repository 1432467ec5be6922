// The widget list's lazy bundle tree and the widget primitive's dimming,
// headless (the render side played by the test, see retained_fixture.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dravo/retained_fixture.h"
#include "nuv/wexa/PrimWidget.h"
#include "nuv/wexa/WidgetListBase.h"

namespace {

namespace wexa = nuv::wexa;
using nuv::mem::SharedPtr;

// A widget whose layout and setter hooks do nothing; each do_set_enabled and do_set_visible call
// returns true, so the list tests see only bundle-tree and reference-count effects.
class Item : public virtual wexa::WidgetBase {
 public:
  void get_layout_bounds(wexa::Rect&) override {}
  void get_layout_margin(wexa::Rect&) override {}
  void do_set_origin(const wexa::Point&, double, nuv::dravo::TransitionFunction) override {}
  void do_set_size(const wexa::Size&, double, nuv::dravo::TransitionFunction) override {}
  bool do_set_enabled(bool) override { return true; }
  bool do_set_visible(bool) override { return true; }
  void do_set_frame_enabled(bool) override {}
};

// WidgetListBase joined with the inert Item; the constructor gives it one slot before anything is
// pushed.
class List : public wexa::WidgetListBase, public Item {
 public:
  List() { set_nbr_slots(1); }
  // Walks begin() to end() and keeps each entry's raw widget pointer, so a test can compare what
  // iteration yields against the Items it pushed.
  std::vector<wexa::WidgetBase*> visit() {
    std::vector<wexa::WidgetBase*> out;
    for (auto it = begin(); it != end(); ++it) out.push_back(it.get().get());
    return out;
  }
};

// Three shared widgets, each held once by this struct, so a count of 2 means the list holds one
// more reference.
struct Items {
  SharedPtr<wexa::WidgetBase> a{new Item}, b{new Item}, c{new Item};
};

TEST(WidgetList, AnEntryErasedBeforeSyncIsFreedAtOnceAndNeverReachesTheTree) {
  Items i;
  List list;
  list.push_back(i.a);
  list.push_back(i.b);
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(i.b.get_count(), 2);
  // b was never synced, so erasing it drops the list's reference at once: its count goes from 2
  // back to 1.
  list.erase(++list.begin());
  EXPECT_EQ(i.b.get_count(), 1);
  EXPECT_EQ(list.visit(), std::vector<wexa::WidgetBase*>{i.a.get()});
  list.sync();
  EXPECT_EQ(i.a->get_parent(), &list);
  EXPECT_FALSE(i.b->has_parent());
}

TEST(WidgetList, APendingEraseIsSkippedBySizeAndIterationButStaysInTheTreeUntilSync) {
  Items i;
  List list;
  for (auto* w : {&i.a, &i.b, &i.c}) list.push_back(*w);
  // After this sync all three widgets are children of the list, so the erase below only marks b as
  // pending.
  list.sync();
  list.erase(++list.begin());
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(list.visit(), (std::vector<wexa::WidgetBase*>{i.a.get(), i.c.get()}));
  auto last = list.end();
  // Stepping back from end() yields c, then a: the pending b is skipped in this direction too.
  EXPECT_EQ((--last).get().get(), i.c.get());
  EXPECT_EQ((--last).get().get(), i.a.get()) << "backwards skips it too";
  EXPECT_TRUE(i.b->has_parent());
  list.sync();
  EXPECT_FALSE(i.b->has_parent());
  EXPECT_EQ(i.b.get_count(), 1);
  EXPECT_EQ(list.get_children().size(), 2u);
}

TEST(WidgetList, ClearThenDestructionLeavesNoWidgetInTheTree) {
  Items i;
  {
    List list;
    for (auto* w : {&i.a, &i.b}) list.push_back(*w);
    // a and b reach the tree here; c is pushed after the sync, so clear() below leaves a and b
    // parented until the list is destroyed.
    list.sync();
    list.push_back(i.c);
    list.clear();
    EXPECT_TRUE(list.is_empty());
    EXPECT_TRUE(i.a->has_parent());
  }
  // Destroying the list detaches every widget and gives back its references, including c, which
  // never reached the tree.
  for (auto* w : {&i.a, &i.b, &i.c}) {
    EXPECT_FALSE((*w)->has_parent());
    EXPECT_EQ(w->get_count(), 1);
  }
}

// Fills its 10 x 10 square, in device units, through the guard.
class Knob : public wexa::PrimWidget, public nuv::dravo::Sizable {
 public:
  void display(nuv::dravo::GraphicContext& gc) override {
    DrawGuard guard(*this, gc);
    wexa::Point origin(0, 0);
    // Turns the zero origin into device units; with _position at (5,5) the fill lands at (5,5), as
    // the expected calls show.
    gc.apply(origin, true);
    gc.get().set_fill_color(nuv::ulix::Color(1.f, 1.f, 1.f, 1.f));
    gc.get().fill_rect(wexa::Rect(origin.x, origin.y, 10, 10));
  }
};

class PrimWidgetDraw : public dravo_test::RetainedTest {};

// A disabled knob is drawn with 0.3 whatever alpha the device had (1.0 or 0.5); an enabled one
// keeps the device's alpha. After the knob, a disabled case draws with 1.0 even when the device
// was at 0.5 before.
TEST_F(PrimWidgetDraw, ADisabledWidgetIsDrawnAtPointThreeAndTheContextDrawsOpaqueAfter) {
  using dravo_test::RecordingContext;
  const std::string white = RecordingContext::text(nuv::ulix::Color(1.f, 1.f, 1.f, 1.f));
  const std::string dimmed = RecordingContext::text(nuv::ulix::Color(0.3f, 1.f, 1.f, 1.f));
  const std::string half = RecordingContext::text(nuv::ulix::Color(0.5f, 1.f, 1.f, 1.f));
  const struct {
    bool enabled;
    float alpha_before;
    std::string drawn;
    std::string after;
  } cases[] = {
      {true, 1.0f, white, white},
      {true, 0.5f, half, half},
      {false, 1.0f, dimmed, white},
      {false, 0.5f, dimmed, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled) + " " + std::to_string(c.alpha_before));
    Knob* knob = own(new Knob);
    knob->_position.set(wexa::Point(5, 5));
    knob->_enabled.set(c.enabled);
    root->push_back(*knob);
    step();
    RecordingContext device(wexa::Rect(0, 0, 200, 100));
    nuv::dravo::GraphicContext gc(device);
    device.set_alpha(c.alpha_before);
    knob->display(gc);
    device.set_fill_color(nuv::ulix::Color(1.f, 1.f, 1.f, 1.f));
    device.fill_rect(wexa::Rect(0, 0, 1, 1));
    // Exactly two calls: the knob's own fill and the test's 1x1 fill made after display() returns.
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0], "fill_rect (5,5 10x10) " + c.drawn);
    EXPECT_EQ(device.calls[1], "fill_rect (0,0 1x1) " + c.after);
    let_go(knob);
  }
}

TEST_F(PrimWidgetDraw, ChangingEnabledRedrawsTheWidget) {
  Knob* knob = own(new Knob);
  knob->_position.set(wexa::Point(5, 5));
  knob->_size.set(wexa::Size(10, 10));
  root->push_back(*knob);
  step();
  // The first step's dirty rects are dropped, so only what the enabled change causes is checked:
  // the knob's 10x10 square at (5,5).
  view.dirty.clear();
  knob->_enabled.set(false);
  step();
  EXPECT_EQ(view.dirty, std::vector<wexa::Rect>{wexa::Rect(5, 5, 10, 10)});
}

}  // namespace
