// The retained drawing context: its transform stack under save and restore,
// the cached pixel scale, and the mark and aspect stacks that follow the
// saves. Drawing goes to a recording device context.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "nuv/dravo/AspectStack.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/MarkStack.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "recording_context.h"

using dravo_test::four_cc;
using dravo_test::RecordingContext;
using nuv::dravo::AspectStack;
using nuv::dravo::GraphicContext;
using nuv::dravo::MarkStack;
using nuv::dravo::PrimitiveHelper;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// One Newton step from the bit-pattern guess is good to about 0.18 %.
constexpr float FAST_INVERSE_ERROR = 0.002f;

// Empty tag types: only their typeid is used, so two marks can be told apart by type alone.
struct MarkedA {};
struct MarkedB {};

// Returns a copy of the level array so it can be compared with a vector literal in EXPECT_EQ.
std::vector<int> levels(const MarkStack& s) { return s.get_levels(); }

}  // namespace

TEST(MarkStack, ResetLeavesOneLevelAndARestoreWithoutSaveEmptiesIt) {
  MarkStack marks;
  marks.push(typeid(MarkedA), four_cc("abcd"));
  marks.push_level();
  marks.reset();
  // reset drops the entries and the extra level from push_level, keeping a single base level that
  // reads 0.
  EXPECT_EQ(levels(marks), std::vector<int>{0});
  EXPECT_TRUE(marks.get_entries().empty());
  // No push_level matches this pop, so it removes the base level itself and leaves the level array
  // empty.
  marks.pop_level();
  EXPECT_TRUE(marks.get_levels().empty());
  // Out of contract, and harmless.
  marks.pop_level();
  EXPECT_TRUE(marks.get_levels().empty());
  EXPECT_TRUE(marks.get_entries().empty());
}

// Four marks over three levels, then two restores: each pop_level cuts the entries to the count
// held when the matching push_level ran (2, then 1).
TEST(MarkStack, ARestoreCutsTheEntriesBackToTheirCountAtTheMatchingSave) {
  MarkStack marks;
  marks.push(typeid(MarkedA), four_cc("root"));  // level 0
  marks.push_level();
  marks.push(typeid(MarkedB), four_cc("lay1"));  // level 1
  marks.push_level();
  marks.push(typeid(MarkedA), four_cc("lay2"));  // level 2
  marks.push(typeid(MarkedB), four_cc("lay3"));  // level 2
  ASSERT_EQ(marks.get_entries().size(), 4u);
  EXPECT_EQ(levels(marks), (std::vector<int>{0, 1, 2}));
  const int expected_levels[] = {0, 1, 2, 2};
  // Each entry records the level current when it was pushed; lay2 and lay3 had no save between
  // them, so both have level 2.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(marks.get_entries()[i].level, expected_levels[i]) << i;
  EXPECT_EQ(marks.get_entries()[1].type, &typeid(MarkedB));
  EXPECT_EQ(marks.get_entries()[2].mark, four_cc("lay2"));

  // Drops the two level-2 entries, leaving root and lay1.
  marks.pop_level();
  ASSERT_EQ(marks.get_entries().size(), 2u);
  EXPECT_EQ(marks.get_entries()[1].mark, four_cc("lay1"));
  // Leaves only root, and the levels are back to the base {0}.
  marks.pop_level();
  ASSERT_EQ(marks.get_entries().size(), 1u);
  EXPECT_EQ(levels(marks), std::vector<int>{0});

  // A copy has both arrays; changing it leaves the original.
  MarkStack copy;
  // After assignment the copy grows to 2 entries while the original keeps 1 entry and 1 level, so
  // the two share no storage.
  copy = marks;
  copy.push_level();
  copy.push(typeid(MarkedB), four_cc("more"));
  EXPECT_EQ(copy.get_entries().size(), 2u);
  EXPECT_EQ(marks.get_entries().size(), 1u);
  EXPECT_EQ(marks.get_levels().size(), 1u);
}

// The (3, 4) translation made before the save belongs to the base state; everything after the save
// is undone by the restore, so (1, 1) maps to (4, 5) again.
TEST(GraphicContext, SaveTranslateRestoreBringsTheTransformBack) {
  RecordingContext device(Rect(0, 0, 100, 100));
  GraphicContext gc(device);
  // get() hands back the device the context was built over.
  EXPECT_EQ(&gc.get(), &device);
  gc.translate(3, 4);
  gc.save();
  gc.translate(10, 0);
  gc.scale(2, 2);
  gc.rotate(0.125f);
  Point moved(1, 1);
  gc.apply(moved, false);
  // Shows the transforms made after the save did take effect before the restore.
  EXPECT_NE(moved, Point(4, 5));
  gc.restore();
  Point p(1, 1);
  gc.apply(p, false);
  EXPECT_EQ(p, Point(4, 5));
  EXPECT_TRUE(gc.get_transform().is_translation_only());
  // The depth counts the base state, so one save and one restore give 1.
  EXPECT_EQ(gc.get_depth(), 1u);

  // A restore too many keeps the base state.
  gc.restore();
  // At depth 1 restore does nothing: the depth stays 1 and the (3, 4) translation is kept.
  EXPECT_EQ(gc.get_depth(), 1u);
  p = Point(1, 1);
  gc.apply(p, false);
  EXPECT_EQ(p, Point(4, 5));
}

// get_scale answers the reciprocal of the scale per axis, in user units. Example: scale (2, 4)
// gives (0.5, 0.25); a quarter turn sends user x along device y, so the same scale then gives
// (0.25, 0.5); a uniform 3 keeps 1/3 under any rotation; a mirrored -2 still gives 0.5.
TEST(GraphicContext, TheScalePairIsTheDevicePixelInUserUnits) {
  const struct {
    const char* what;
    float sx, sy, turns;
    float expect_x, expect_y;
  } cases[] = {
      {"identity", 1, 1, 0, 1, 1},
      {"twice", 2, 2, 0, 0.5f, 0.5f},
      {"two by four", 2, 4, 0, 0.5f, 0.25f},
      {"a quarter turn swaps the axes", 2, 4, 0.25f, 0.25f, 0.5f},
      {"an eighth turn", 3, 3, 0.125f, 1 / 3.0f, 1 / 3.0f},
      {"mirrored", -2, 1, 0, 0.5f, 1},
  };
  for (const auto& c : cases) {
    RecordingContext device(Rect(0, 0, 100, 100));
    GraphicContext gc(device);
    // A translation comes first in every case, and the expected answers do not depend on it.
    gc.translate(7, 9);
    // Unit factors skip scale, so the identity case has only the translation and a zero rotation.
    if (c.sx != 1 || c.sy != 1) gc.scale(c.sx, c.sy);
    gc.rotate(c.turns);
    float sx = 0;
    float sy = 0;
    gc.get_scale(sx, sy);
    // The tolerance is relative: 0.2 % of the expected value, about ±0.001 for 0.5.
    EXPECT_NEAR(sx, c.expect_x, c.expect_x * FAST_INVERSE_ERROR) << c.what;
    EXPECT_NEAR(sy, c.expect_y, c.expect_y * FAST_INVERSE_ERROR) << c.what;
  }
}

// Saves nest scales: (2, 2) then (2, 1) compound to (4, 2), answered as (0.25, 0.5); the restore
// brings back 0.5.
TEST(GraphicContext, TheScalePairFollowsSaveRestoreAndIdentity) {
  RecordingContext device(Rect(0, 0, 100, 100));
  GraphicContext gc(device);
  float sx = 0;
  float sy = 0;
  gc.save();
  gc.scale(2, 2);
  gc.get_scale(sx, sy);
  EXPECT_NEAR(sx, 0.5f, 0.5f * FAST_INVERSE_ERROR);
  gc.save();
  gc.scale(2, 1);
  gc.get_scale(sx, sy);
  EXPECT_NEAR(sx, 0.25f, 0.25f * FAST_INVERSE_ERROR);
  EXPECT_NEAR(sy, 0.5f, 0.5f * FAST_INVERSE_ERROR);
  gc.restore();
  gc.get_scale(sx, sy);
  EXPECT_NEAR(sx, 0.5f, 0.5f * FAST_INVERSE_ERROR);
  // A scale undone by set_identity is not answered any more.
  gc.set_identity();
  gc.get_scale(sx, sy);
  // With no scale in force the answer is exactly 1, hence EXPECT_EQ rather than a tolerance.
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
  // This restore returns to the base state, which was never scaled, so the answer is still exactly
  // 1.
  gc.restore();
  gc.get_scale(sx, sy);
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
}

// A mark's level is the number of saves made before it was pushed. The aspect stack also gains a
// level at each save, three after two saves, each reading 0 because no aspects were pushed.
TEST(GraphicContext, AMarkPushedAfterTwoSavesHasLevelTwoAndGoesAtTheRestore) {
  RecordingContext device(Rect(0, 0, 100, 100));
  GraphicContext gc(device);
  gc.save();
  gc.push_mark(typeid(MarkedA), four_cc("lay1"));
  gc.save();
  gc.push_mark(typeid(MarkedB), four_cc("lay2"));
  const auto& entries = gc.use_mark_stack().get_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, 1);
  EXPECT_EQ(entries[1].level, 2);
  EXPECT_EQ(entries[1].type, &typeid(MarkedB));
  EXPECT_EQ(gc.use_aspect_stack().get_levels(), (std::vector<int>{0, 0, 0}));
  // The restore removes the level-2 mark and one aspect level together.
  gc.restore();
  ASSERT_EQ(gc.use_mark_stack().get_entries().size(), 1u);
  EXPECT_EQ(gc.use_mark_stack().get_entries()[0].mark, four_cc("lay1"));
  EXPECT_EQ(gc.use_aspect_stack().get_levels(), (std::vector<int>{0, 0}));
  gc.restore();
  EXPECT_TRUE(gc.use_mark_stack().get_entries().empty());

  // reset: one default state, stacks as new.
  gc.save();
  gc.translate(5, 5);
  gc.push_mark(typeid(MarkedA), four_cc("xxxx"));
  gc.reset();
  EXPECT_EQ(gc.get_depth(), 1u);
  EXPECT_TRUE(gc.get_transform().is_identity());
  EXPECT_TRUE(gc.use_mark_stack().get_entries().empty());
  EXPECT_EQ(gc.use_mark_stack().get_levels(), std::vector<int>{0});
}

// The transform here is x → 2x + 10, y → 3y + 20: Rect(1, 1, 2.5, 2) becomes (12, 23, 5, 6); with
// rounding a width of 2.2 × 2 = 4.4 becomes 4.
TEST(GraphicContext, MappingsGoThroughTheCurrentTransformAndBack) {
  RecordingContext device(Rect(0, 0, 100, 100));
  GraphicContext gc(device);
  gc.translate(10, 20);
  gc.scale(2, 3);
  Rect r(1, 1, 2.5f, 2);
  gc.apply(r, false);
  EXPECT_EQ(r, Rect(12, 23, 5, 6));
  Rect rounded(1, 1, 2.2f, 2);
  gc.apply(rounded, true);
  EXPECT_EQ(rounded, Rect(12, 23, 4, 6));
  gc.apply_inverse(r, false);
  EXPECT_EQ(r.w, 2.5f);
  EXPECT_EQ(r.get_origin(), Point(1, 1));
  Size v(1, 1);
  // Vectors skip the translation: (1, 1) becomes (2, 3).
  gc.apply_vector(v, false);
  EXPECT_EQ(v, Size(2, 3));
  gc.apply_inverse_vector(v, false);
  EXPECT_EQ(v, Size(1, 1));
  Quad q(Rect(0, 0, 1, 1));
  gc.apply(q, false);
  // p2 is the rectangle's (1, 1) corner, the one that maps to (12, 23).
  EXPECT_EQ(q.p2, Point(12, 23));
  gc.apply_inverse(q, false);
  EXPECT_EQ(q.p2, Point(1, 1));

  float tx = 0;
  float ty = 0;
  // Saves, hands back the device translation in force (10, 20), then translates by (1, 1) through
  // the scale, so the origin lands at (12, 23).
  gc.save_and_translate(tx, ty, 1, 1);
  EXPECT_EQ(tx, 10);
  EXPECT_EQ(ty, 20);
  Point p(0, 0);
  gc.apply(p, false);
  EXPECT_EQ(p, Point(12, 23));
  // Restores the device translation (10, 20) and keeps the scale, so the origin maps to (10, 20)
  // and back to (0, 0).
  gc.set_translation(tx, ty);
  p = Point(0, 0);
  gc.apply(p, false);
  EXPECT_EQ(p, Point(10, 20));
  gc.apply_inverse(p, false);
  EXPECT_EQ(p, Point(0, 0));
}

TEST(GraphicContext, AssignmentCopiesStatesAndStacksButKeepsItsDevice) {
  RecordingContext first(Rect(0, 0, 10, 10));
  RecordingContext second(Rect(0, 0, 10, 10));
  GraphicContext a(first);
  a.save();
  a.translate(4, 0);
  a.push_mark(typeid(MarkedA), four_cc("mmmm"));
  GraphicContext b(second);
  // Assignment copies a's two states and its mark stack, but b keeps drawing to the second device.
  b = a;
  EXPECT_EQ(&b.get(), &second);
  EXPECT_EQ(b.get_depth(), 2u);
  EXPECT_EQ(b.use_mark_stack().get_entries().size(), 1u);
  // b's restore falls back to its copied base state, which has no translation; a still holds its
  // (4, 0) translation.
  b.restore();
  Point p(0, 0);
  b.apply(p, false);
  EXPECT_EQ(p, Point(0, 0));
  a.apply(p, false);
  EXPECT_EQ(p, Point(4, 0));
}

TEST(PrimitiveHelper, InverseLengthIsTheFastInverseSquareRoot) {
  // Unit vectors and 1 give exactly 1, with no approximation error.
  EXPECT_EQ(PrimitiveHelper::inverse_length(Size(1, 0)), 1.0f);
  EXPECT_EQ(PrimitiveHelper::inverse_length(Size(0, -1)), 1.0f);
  EXPECT_EQ(PrimitiveHelper::inverse_length(1.0f), 1.0f);
  // The inputs span 1e-6 to 3e30, and each must fall within 0.2 % of 1 / sqrt(v).
  for (float v : {1e-6f, 0.01f, 0.25f, 0.5f, 0.999f, 1.001f, 2.0f, 4.0f, 16.0f, 1e6f, 3e30f}) {
    const float exact = 1.0f / std::sqrt(v);
    const float fast = PrimitiveHelper::inverse_length(v);
    EXPECT_NEAR(fast, exact, exact * FAST_INVERSE_ERROR) << v;
    // One Newton step from below: never above the exact value.
    EXPECT_LE(fast, exact * 1.000001f) << v;
  }
  EXPECT_NEAR(PrimitiveHelper::inverse_length(Size(3, 4)), 0.2f, 0.2f * FAST_INVERSE_ERROR);
  // length is exact: 5 for (3, 4).
  EXPECT_EQ(PrimitiveHelper::length(Size(3, 4)), 5.0f);
}

TEST(PrimitiveHelper, FillRectMapsTheRectangleAndLeavesTheDeviceStateAsItWas) {
  RecordingContext device(Rect(0, 0, 100, 100));
  GraphicContext gc(device);
  gc.translate(10, 10);
  gc.scale(2, 2);
  const nuv::ulix::Color blue(1.f, 0.f, 0.f, 1.f);
  // Under translate (10, 10) and scale 2, Rect(1, 2, 3, 4) becomes (12, 14) with size 6 × 8.
  PrimitiveHelper::fill_rect(gc, Rect(1, 2, 3, 4), blue);
  // An axis-aligned quad reaches the device as its rectangle.
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0], "fill_rect (12,14 6x8) argb(1,0,0,1)");
  EXPECT_EQ(device.use_state_stack().get_depth(), 1u);
  // Afterwards the device has a single state, and its fill colour reads argb(1,0,0,0), not the
  // colour drawn with.
  EXPECT_EQ(device.use_state_stack().top().fill_color, nuv::ulix::Color(1.f, 0.f, 0.f, 0.f));

  device.calls.clear();
  // Under the eighth turn the quad is no longer axis-aligned, so it reaches the device as
  // fill_quad; its first corner, the user origin, still maps to (10, 10).
  gc.rotate(0.125f);
  PrimitiveHelper::fill_rect(gc, Rect(0, 0, 4, 4), blue);
  ASSERT_EQ(device.calls.size(), 1u);
  // rfind from position 0 makes this a prefix test.
  EXPECT_EQ(device.calls[0].rfind("fill_quad [10,10 ", 0), 0u) << device.calls[0];
}
