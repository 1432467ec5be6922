// Containers and layers on the test's thread: children kept while their
// animations run, revived, adopted; strict culling against the clip with
// margins in device pixels; a clipping layer's drawing and invalidation; a
// layer's whole-plane invalidation; marks pushed while children draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

#include "nuv/dravo/LayerClip.h"
#include "nuv/dravo/TransitionFunction.h"
#include "retained_fixture.h"

using namespace dravo_test;
using nuv::dravo::GraphicContext;
using nuv::dravo::Layer;
using nuv::dravo::LayerClip;
using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// Lists the children's names in order, including pending entries that are still in the list.
std::vector<std::string> names(const nuv::dravo::PrimitiveContainer& c) {
  std::vector<std::string> kept;
  for (const auto& entry : c.get_children()) kept.push_back(entry.use_primitive()->get_name());
  return kept;
}

}  // namespace

TEST_F(RetainedTest, AnAnimatingChildErasedWithoutNowStaysUntilItsLastKeyFrame) {
  Box* moving = add_box(*root, "moving", Rect(0, 0, 10, 10));
  Box* other = add_box(*root, "other", Rect(0, 0, 10, 10));
  moving->_position.start_transition(Point(50, 0), 0.35, nuv::dravo::transition_linear);
  other->_position.start_transition(Point(50, 0), 0.35, nuv::dravo::transition_linear);
  // erase keeps moving as a pending child while it animates. erase_now drops other at once, and
  // root leaves other's parents.
  root->erase(*moving);
  root->erase_now(*other);
  const double t0 = now();
  // The erases take effect on this step.
  step();
  EXPECT_EQ(names(*root), std::vector<std::string>{"moving"});
  EXPECT_TRUE(root->get_children().front().is_pending());
  EXPECT_TRUE(other->get_parents().empty());
  // Still drawn, still moving.
  draw(Rect(0, 0, 200, 100));
  EXPECT_TRUE(drawn("moving"));
  EXPECT_GT(moving->_position.get_current().x, 0);
  while (root->is_child(*moving) && now() < t0 + 1) step();
  EXPECT_GE(now(), t0 + 0.35);
  // The child leaves at its last key frame, 0.35 s after the start, with 0.2 s of slack for the
  // step length.
  EXPECT_LE(now(), t0 + 0.35 + 0.2);
  EXPECT_EQ(moving->_position.get_current(), Point(50, 0));
  EXPECT_FALSE(root->is_animating());
  // Erasing what is not a child does nothing.
  root->erase_now(*moving);
  step();
  EXPECT_TRUE(root->get_children().empty());
}

TEST_F(RetainedTest, PushingAPendingChildBackRevivesItAtTheEnd) {
  Box* a = add_box(*root, "a", Rect(0, 0, 10, 10));
  add_box(*root, "b", Rect(0, 0, 10, 10));
  // Makes the erase below leave a as a pending entry instead of removing it at once.
  a->linger(0.25);
  root->erase(*a);
  step();
  ASSERT_TRUE(root->get_children().front().is_pending());
  // Pushing a pending child revives it at the end. It stays a single entry with one parent, not a
  // second copy.
  root->push_back(*a);
  step();
  EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(root->get_children().back().is_pending());
  EXPECT_EQ(a->get_parents().size(), 1u);
  EXPECT_EQ(a->get_nbr_entries(), 1);
  // After five more steps a is still there, so the revival cancelled its pending removal.
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "a"}));
}

TEST_F(RetainedTest, CullingIsStrictWithMarginsInDevicePixels) {
  const struct {
    const char* name;
    Rect rect;
    Rect margin;  // left, top, right, bottom
    bool drawn_at_1, drawn_at_2;
  } cases[] = {
      // The clip is (0, 0, 100, 100) device pixels: 50 x 50 units at scale 2.
      {"inside", Rect(10, 10, 10, 10), Rect(), true, true},
      {"touching the right edge", Rect(100, 0, 10, 10), Rect(), false, false},
      {"touching the bottom edge", Rect(0, 100, 10, 10), Rect(), false, false},
      {"touching the left edge", Rect(-10, 0, 10, 10), Rect(), false, false},
      {"one pixel in", Rect(99, 0, 10, 10), Rect(), true, false},
      {"margin reaching in", Rect(102, 0, 10, 10), Rect(3, 0, 0, 0), true, false},
      {"margin reaching the edge", Rect(103, 0, 10, 10), Rect(3, 0, 0, 0), false, false},
      {"half a margin at scale 2", Rect(52, 0, 10, 10), Rect(6, 0, 0, 0), true, true},
      {"half a margin to the edge", Rect(53, 0, 10, 10), Rect(6, 0, 0, 0), true, false},
      {"empty", Rect(10, 10, 0, 10), Rect(), false, false},
  };
  std::vector<Box*> boxes;
  for (const auto& c : cases) boxes.push_back(add_box(*root, c.name, c.rect));
  // Lies far outside the clip, yet is drawn once it is made unbounded.
  Box* far = add_box(*root, "unbounded", Rect(500, 500, 10, 10));
  Box* hidden = add_box(*root, "hidden", Rect(10, 10, 10, 10));
  hidden->_visible.set(false);
  step();
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!cases[i].margin.is_zero()) boxes[i]->set_bounds(boxes[i]->get_bounds(), cases[i].margin);
  far->set_unbounded();

  for (float scale : {1.0f, 2.0f}) {
    events().clear();
    RecordingContext device(Rect(0, 0, 100, 100));
    GraphicContext gc(device);
    gc.scale(scale, scale);
    root->display(gc);
    for (const auto& c : cases) EXPECT_EQ(drawn(c.name), scale == 1 ? c.drawn_at_1 : c.drawn_at_2) << c.name << " at " << scale;
    EXPECT_TRUE(drawn("unbounded")) << scale;
    EXPECT_FALSE(drawn("hidden")) << scale;
  }
}

TEST_F(RetainedTest, AClippingLayerClipsDrawingAndInvalidation) {
  LayerClip* clip = own(new LayerClip);
  clip->_position.set(Point(10, 10));
  clip->_clip_origin.set(Point(5, 5));
  clip->_clip_size.set(Size(50, 40));
  root->push_back(*clip);
  Box* big = add_box(*clip, "big", Rect(0, 0, 100, 100));
  add_box(*clip, "outside", Rect(60, 0, 10, 10));
  // The layer's bounds are its clip rectangle in its own coordinates, whatever its children cover.
  EXPECT_EQ(clip->get_bounds(), Rect(5, 5, 50, 40));

  draw(Rect(0, 0, 200, 100));
  EXPECT_TRUE(drawn("big"));
  EXPECT_FALSE(drawn("outside"));
  // Device clip: the position (10, 10) plus the clip origin (5, 5) gives (15, 15), with the clip's
  // 50 x 40 size.
  EXPECT_EQ(big->seen_clip, Rect(15, 15, 50, 40));

  big->_visible = false;
  step();
  // Hiding big invalidates only the layer's clip rectangle, not big's 100 x 100 rectangle.
  EXPECT_EQ(view.dirty, std::vector<Rect>{Rect(15, 15, 50, 40)});
  big->_visible = true;
  step();

  // A clip that shrinks invalidates the old rectangle whole and the new one.
  view.dirty.clear();
  clip->_clip_size = Size(20, 40);
  step();
  EXPECT_EQ(view.dirty, (std::vector<Rect>{Rect(15, 15, 50, 40), Rect(15, 15, 20, 40)}));

  // Outside the device clip nothing inside is drawn.
  events().clear();
  // The device clip starts at x = 100 and misses the layer's span from 15 to 65.
  draw(Rect(100, 0, 100, 100));
  EXPECT_FALSE(drawn("big"));
}

TEST_F(RetainedTest, ALayerInvalidatesItsWholePlane) {
  Layer* plane = own(new Layer);
  root->push_back(*plane);
  add_box(*plane, "small", Rect(0, 0, 5, 5));
  plane->_position = Point(3, 0);
  step();
  ASSERT_FALSE(view.dirty.empty());
  // Each dirty rectangle is the whole 200 x 100 view, even though the only child is 5 x 5.
  for (const Rect& r : view.dirty) EXPECT_EQ(r, Rect(0, 0, 200, 100));
  view.dirty.clear();
  plane->_visible = false;
  step();
  EXPECT_EQ(view.dirty, std::vector<Rect>{Rect(0, 0, 200, 100)});
  // A hidden layer's children are not drawn.
  events().clear();
  draw(Rect(0, 0, 200, 100));
  EXPECT_FALSE(drawn("small"));
}

TEST_F(RetainedTest, ClearingAContainersKeyFramesFreezesTheSubtreeAndDropsPendingChildren) {
  Layer* plane = own(new Layer);
  root->push_back(*plane);
  Box* leaving = add_box(*plane, "leaving", Rect(0, 0, 5, 5));
  Box* moving = add_box(*plane, "moving", Rect(0, 0, 5, 5));
  leaving->_position.start_transition(Point(100, 0), 1.0, nuv::dravo::transition_linear);
  moving->_position.start_transition(Point(100, 0), 1.0, nuv::dravo::transition_linear);
  // leaving is still animating, so the erase keeps it as a pending child.
  plane->erase(*leaving);
  step();
  step();
  ASSERT_TRUE(plane->is_child(*leaving));
  // Cleared from the root, the clearing reaches the plane's children. It takes effect on the next
  // step.
  root->post_clear_key_frames();
  step();
  // The pending child is dropped at once, and moving stops wherever it was, between 0 and 100.
  EXPECT_EQ(names(*plane), std::vector<std::string>{"moving"});
  EXPECT_FALSE(moving->is_animating());
  EXPECT_FALSE(root->is_animating());
  const Point frozen = moving->_position.get_current();
  EXPECT_GT(frozen.x, 0);
  EXPECT_LT(frozen.x, 100);
  step();
  EXPECT_EQ(moving->_position.get_current(), frozen);
}

TEST_F(RetainedTest, AdoptedChildrenMoveInOrderAndPendingOnesStillLeave) {
  Layer* named = own(new Layer);
  named->set_name("named");
  root->push_back(*named);
  Box* first = add_box(*named, "first", Rect(0, 0, 5, 5));
  Box* second = add_box(*named, "second", Rect(0, 0, 5, 5));
  add_box(*root, "own", Rect(0, 0, 5, 5));
  second->linger(0.25);
  named->erase(*second);
  step();
  // Moves named's children to the end of root in their order, and removes named from root. The
  // pending second stays pending.
  root->adopt_children(*named);
  const double t0 = now();
  step();
  EXPECT_EQ(names(*root), (std::vector<std::string>{"own", "first", "second"}));
  EXPECT_TRUE(named->get_children().empty());
  EXPECT_TRUE(named->get_parents().empty());
  EXPECT_EQ(first->get_parents(), std::vector<nuv::dravo::Primitive*>{root});
  EXPECT_TRUE(root->get_children().back().is_pending());
  // Adopting what is not a child does nothing.
  root->adopt_children(*named);
  step();
  EXPECT_EQ(root->get_children().size(), 3u);
  while (root->is_child(*second) && now() < t0 + 1) step();
  EXPECT_FALSE(root->is_child(*second));
  EXPECT_EQ(names(*root), (std::vector<std::string>{"own", "first"}));
}

TEST_F(RetainedTest, MarkedLayersNameThemselvesToTheChildrenTheyDraw) {
  Layer* plane = own(new Layer);
  root->set_mark(four_cc("root"));
  plane->set_mark(four_cc("pln1"));
  root->push_back(*plane);
  Box* box = add_box(*plane, "box", Rect(0, 0, 5, 5));
  RecordingContext device(Rect(0, 0, 200, 100));
  GraphicContext gc(device);
  root->display(gc);
  // While it draws, the box sees root's mark at level 1 and the plane's mark at level 2.
  ASSERT_EQ(box->marks.size(), 2u);
  EXPECT_EQ(box->marks[0].type, &typeid(Layer));
  EXPECT_EQ(box->marks[0].mark, four_cc("root"));
  EXPECT_EQ(box->marks[0].level, 1);
  EXPECT_EQ(box->marks[1].mark, four_cc("pln1"));
  EXPECT_EQ(box->marks[1].level, 2);
  // After display the mark stack is empty and the depth is back to 1, so every push was matched by
  // a pop.
  EXPECT_TRUE(gc.use_mark_stack().get_entries().empty());
  EXPECT_EQ(gc.get_depth(), 1u);
}

TEST_F(RetainedTest, ADeletedContainerLetsItsChildrenGo) {
  Layer* plane = new Layer;
  root->push_back(*plane);
  Box* kept = add_box(*plane, "kept", Rect(0, 0, 5, 5));
  Box* released = new Box("released");
  plane->push_back(*released);
  step();
  // Dropping released and then plane leaves released with no holder. kept is left alone, with no
  // parent and no entries.
  released->release();
  plane->remove_from_parents();
  plane->release();
  events().clear();
  step();
  // The deletion happens during the step, not at the release calls.
  EXPECT_EQ(events(), (std::vector<std::string>{"pre_delete released", "deleted released"}));
  EXPECT_TRUE(kept->get_parents().empty());
  EXPECT_EQ(kept->get_nbr_entries(), 0);
}
