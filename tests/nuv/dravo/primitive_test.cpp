// Primitives on both sides, played on the test's thread: what reaches the
// render side when, what each change invalidates up to the view, and when
// the render side deletes a primitive. Also the primitive references: owning
// pointers and counted container entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/PrimitivePtrOrder.h"
#include "nuv/dravo/TransitionFunction.h"
#include "retained_fixture.h"

using namespace dravo_test;
using nuv::dravo::AutoPrimPtr;
using nuv::dravo::GraphicContext;
using nuv::dravo::PrimitivePtrOrder;
using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

std::vector<std::string> only(const char* prefix) {
  std::vector<std::string> kept;
  for (const auto& e : events())
    if (e.rfind(prefix, 0) == 0) kept.push_back(e);
  return kept;
}

bool has(const std::vector<Rect>& rects, const Rect& r) {
  return std::find(rects.begin(), rects.end(), r) != rects.end();
}

}  // namespace

TEST_F(RetainedTest, ANewPrimitiveIsKnownToTheRenderSideOnlyOnceItsRecordsAreApplied) {
  Box* box = own(new Box("new"));
  EXPECT_TRUE(events().empty());
  step();
  EXPECT_EQ(events(), std::vector<std::string>{"created new"});
  EXPECT_TRUE(box->is_visible());
  EXPECT_TRUE(box->was_visible());
  EXPECT_EQ(box->_position.get_current(), Point(0, 0));
  EXPECT_EQ(box->get_bounds(), Rect());
  EXPECT_TRUE(box->is_bounded());
  EXPECT_FALSE(box->is_animating());
  EXPECT_TRUE(box->get_parents().empty());
}

TEST_F(RetainedTest, HidingInvalidatesOnceShowingOnceMoreAndAnImmediateSetNothing) {
  Box* box = add_box(*root, "b", Rect(20, 30, 10, 5));
  box->_visible = false;
  step();
  EXPECT_EQ(view.dirty, std::vector<Rect>{Rect(20, 30, 10, 5)});
  EXPECT_FALSE(box->is_visible());
  // The next tick finds nothing new.
  view.dirty.clear();
  step();
  EXPECT_TRUE(view.dirty.empty());

  box->_visible = true;
  step();
  EXPECT_EQ(view.dirty, std::vector<Rect>{Rect(20, 30, 10, 5)});

  view.dirty.clear();
  box->_visible.set(false);
  step();
  EXPECT_FALSE(box->is_visible());
  EXPECT_TRUE(view.dirty.empty());
}

TEST_F(RetainedTest, AMoveInvalidatesTheOldAndTheNewPlace) {
  Box* box = add_box(*root, "b", Rect(20, 30, 10, 5));
  box->_position = Point(60, 70);
  step();
  EXPECT_TRUE(has(view.dirty, Rect(20, 30, 10, 5)));
  // Clipped to the view's 100 pixels of height.
  EXPECT_TRUE(has(view.dirty, Rect(60, 70, 10, 5)));
  EXPECT_EQ(box->_position.get_current(), Point(60, 70));

  // A hidden primitive moves without invalidating anything.
  box->_visible.set(false);
  step();
  view.dirty.clear();
  box->_position = Point(0, 0);
  step();
  EXPECT_TRUE(view.dirty.empty());
}

TEST_F(RetainedTest, SetBoundsInvalidatesOnlyWhatChanged) {
  Box* box = add_box(*root, "b", Rect(10, 10, 10, 10));
  // Unchanged on a bounded primitive: nothing.
  box->set_bounds(Rect(0, 0, 10, 10), Rect());
  EXPECT_TRUE(view.dirty.empty());
  // A margin in device pixels grows the invalidated area.
  box->set_bounds(Rect(0, 0, 10, 10), Rect(1, 2, 3, 4));
  EXPECT_EQ(view.dirty, (std::vector<Rect>{Rect(10, 10, 10, 10), Rect(9, 8, 14, 16)}));
  // Unchanged values on an unbounded one set the flag again.
  view.dirty.clear();
  box->set_unbounded();
  box->set_bounds(Rect(0, 0, 10, 10), Rect(1, 2, 3, 4));
  EXPECT_TRUE(box->is_bounded());
  EXPECT_EQ(view.dirty.size(), 2u);
  // A negative size is made positive.
  box->_size = Size(-4, 6);
  step();
  EXPECT_EQ(box->get_bounds(), Rect(-4, 0, 4, 6));
  EXPECT_EQ(box->get_margin(), Rect());
}

TEST_F(RetainedTest, AReleaseWithoutParentsDeletesInTheSameTick) {
  Box* box = new Box("alone");
  step();
  events().clear();
  box->release();
  step();
  EXPECT_EQ(events(), (std::vector<std::string>{"pre_delete alone", "deleted alone"}));
}

TEST_F(RetainedTest, AReleaseWithAParentOnlyMarksAndTheParentsDropDeletes) {
  Box* box = new Box("listed");
  root->push_back(*box);
  step();
  events().clear();
  box->release();
  step();
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(box->is_released());
  root->erase_now(*box);
  step();
  EXPECT_EQ(events(), (std::vector<std::string>{"pre_delete listed", "deleted listed"}));
  EXPECT_TRUE(root->get_children().empty());
}

TEST_F(RetainedTest, LettingAPrimitiveGoRemovesItFromEveryParentAndDeletesIt) {
  nuv::dravo::Layer* other = own(new nuv::dravo::Layer);
  root->push_back(*other);
  Box* box = add_box(*root, "shared", Rect(0, 0, 5, 5));
  other->push_back(*box);
  step();
  ASSERT_EQ(box->get_parents().size(), 2u);
  EXPECT_EQ(box->get_nbr_entries(), 2);
  events().clear();
  let_go(box);
  step();
  EXPECT_EQ(events(), (std::vector<std::string>{"pre_delete shared", "deleted shared"}));
  // Only the other layer is left in the root.
  ASSERT_EQ(root->get_children().size(), 1u);
  EXPECT_EQ(root->get_children().front().use_primitive(), other);
  EXPECT_TRUE(other->get_children().empty());
}

TEST_F(RetainedTest, ALingeringPrimitiveStaysDrawnUntilItsTimeIsOverAndIsThenDeleted) {
  Box* box = add_box(*root, "menu", Rect(0, 0, 10, 10));
  const double t0 = now();
  box->linger(0.25);
  let_go(box);  // as AutoPrimPtr does: remove from parents, release
  step();
  EXPECT_TRUE(box->is_animating());
  EXPECT_TRUE(root->is_child(*box));
  EXPECT_TRUE(root->get_children().front().is_pending());
  EXPECT_TRUE(root->is_animating());
  draw(Rect(0, 0, 200, 100));
  EXPECT_TRUE(drawn("menu"));
  while (only("deleted").empty() && now() < t0 + 1) step();
  // Dropped in the first tick after the linger's end, or in the next one when
  // the container's turn in the animator came before the property's.
  EXPECT_GE(now(), t0 + 0.25);
  EXPECT_LE(now(), t0 + 0.25 + 0.2);
  EXPECT_EQ(only("deleted"), std::vector<std::string>{"deleted menu"});
  EXPECT_TRUE(root->get_children().empty());
  EXPECT_FALSE(root->is_animating());
}

TEST_F(RetainedTest, AutoOriginMovesTheTranslationForAScope) {
  Box* box = add_box(*root, "b", Rect(7, 9, 1, 1));
  RecordingContext device(Rect(0, 0, 200, 100));
  GraphicContext gc(device);
  gc.translate(1, 1);
  {
    nuv::dravo::AutoOrigin origin(*box, gc);
    Point p(0, 0);
    gc.apply(p, false);
    EXPECT_EQ(p, Point(8, 10));
  }
  Point p(0, 0);
  gc.apply(p, false);
  EXPECT_EQ(p, Point(1, 1));
}

TEST_F(RetainedTest, CopiesOfAnEntryLeaveTheCountAsItWas) {
  Box* box = add_box(*root, "b", Rect(0, 0, 1, 1));
  Box* other = add_box(*root, "o", Rect(0, 0, 1, 1));
  EXPECT_EQ(box->get_nbr_entries(), 1);
  {
    PrimitivePtrOrder entry(box);
    entry.set_order(5);
    entry.set_pending();
    EXPECT_EQ(box->get_nbr_entries(), 2);
    PrimitivePtrOrder copy(entry);
    EXPECT_EQ(box->get_nbr_entries(), 3);
    EXPECT_EQ(copy.get_order(), 5);
    EXPECT_TRUE(copy.is_pending());
    PrimitivePtrOrder assigned(other);
    assigned = copy;
    EXPECT_EQ(box->get_nbr_entries(), 4);
    EXPECT_EQ(other->get_nbr_entries(), 1);
    assigned = assigned;
    EXPECT_EQ(box->get_nbr_entries(), 4);
    PrimitivePtrOrder first(other);
    EXPECT_TRUE(first < copy);
    copy.clear_pending();
    EXPECT_FALSE(copy.is_pending());
  }
  EXPECT_EQ(box->get_nbr_entries(), 1);
  EXPECT_EQ(other->get_nbr_entries(), 1);
}

TEST_F(RetainedTest, AnOwningPointerReleasesWhatItLetsGoAndNothingElse) {
  {
    AutoPrimPtr<Box> held(new Box("first"));
    root->push_back(*held);
    step();
    held.reset(held.get());  // the same one: kept
    step();
    EXPECT_TRUE(only("deleted").empty());
    held.reset(new Box("second"));
    step();
    EXPECT_EQ(only("deleted"), std::vector<std::string>{"deleted first"});
    EXPECT_TRUE(root->get_children().empty());
  }
  step();
  EXPECT_EQ(only("deleted"), (std::vector<std::string>{"deleted first", "deleted second"}));
}
