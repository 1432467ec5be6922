// Geometry, hit boxes, rounding, messages and the node base.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <vector>

#include "pengui/BoundingBoxDefaultChecker.h"
#include "pengui/Messages.h"
#include "pengui/OutlineRect.h"
#include "pengui/SPTreeNodeInterface.h"
#include "pengui/fnc.h"
#include "pengui/RenderingBufferMemory.h"

namespace pengui {
namespace {

// Rect is half-open: the left and top edges are inside, the right and bottom edges are not, so
// (10, 9) falls outside a 10-wide rect.
TEST(Geometry, RectOperations) {
  Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.contains(Point(9, 9)));
  EXPECT_FALSE(r.contains(Point(10, 9)));
  EXPECT_FALSE(r.contains(Point(9, 10)));
  EXPECT_TRUE(r.contains(Point(0, 0)));
  EXPECT_FALSE(r.contains(Point(-1, 0)));

  // normalize zeroes an inverted rect (right < left or bottom < top) but keeps a zero-width one
  // such as {5, 5, 5, 9} unchanged.
  struct Case {
    Rect in;
    Rect normalized;
  } cases[] = {
      {{5, 5, 4, 9}, {0, 0, 0, 0}},
      {{5, 5, 9, 4}, {0, 0, 0, 0}},
      {{5, 5, 5, 9}, {5, 5, 5, 9}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    Rect n = c.in;
    n.normalize();
    EXPECT_EQ(n, c.normalized);
  }

  // Clipping (100, 50, 300, 90) to a 128 x 128 area keeps its left, top and bottom and cuts its
  // right edge to 128.
  EXPECT_EQ(Rect::intersect(Rect(0, 0, 128, 128), Rect(100, 50, 300, 90)), Rect(100, 50, 128, 90));
  EXPECT_EQ(Rect::offset(Rect(1, 2, 3, 4), Point(10, 20)), Rect(11, 22, 13, 24));
  EXPECT_EQ(Rect::offset_back(Rect(11, 22, 13, 24), Point(10, 20)), Rect(1, 2, 3, 4));
  EXPECT_EQ(Rect(3, 4, 10, 20).get_size(), Point(7, 16));
  EXPECT_EQ(Rect(Point(1, 2), Point(3, 4)), Rect(1, 2, 3, 4));
  EXPECT_TRUE(overlap(Rect(0, 0, 10, 10), Rect(9, 9, 20, 20)));
  // The rects only share the edge x = 10, which is outside the first, so they do not overlap.
  EXPECT_FALSE(overlap(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
  EXPECT_EQ(Point(2, 3) * Point(4, 5), Point(8, 15));
  EXPECT_EQ(Point(2, 3) * 3, Point(6, 9));
  // The dot product is 2·4 + 3·5 = 23. Point times Point multiplies component by component.
  EXPECT_EQ(dot(Point(2, 3), Point(4, 5)), 23);
}

TEST(Geometry, IntegerFunctionsAndRounding) {
  // The expectations hold under round-to-nearest, so the test stops if another mode is set. Halves
  // go up in both signs: -2.5 gives -2 and 2.5 gives 3.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(round_int(-2.5), -2);
  EXPECT_EQ(round_int(2.5), 3);
  EXPECT_EQ(floor_int(-0.5), -1);
  EXPECT_EQ(ceil_int(2.25), 3);
  EXPECT_EQ(clamp_int(5, 0, 3), 3);
  EXPECT_EQ(clamp_int(-5, 0, 3), 0);
  EXPECT_TRUE(is_near(1.0, 1.5, 0.5));
  // The tolerance bound is inclusive: a difference of exactly 0.5 counts as near, and 0.5625 does
  // not.
  EXPECT_FALSE(is_near(1.0, 1.5625, 0.5));
  struct Pow {
    int32_t base, exp, result;
  } pows[] = {{2, 10, 1024}, {3, 0, 1}, {-2, 3, -8}, {2, -1, 0}, {1, -5, 1}, {-1, -3, -1}, {0, -2, 0}};
  for (const auto& p : pows) EXPECT_EQ(ipow(p.base, p.exp), p.result) << p.base << "^" << p.exp;
  EXPECT_EQ(sign(-3), -1);
  EXPECT_EQ(sign(0.0f), 0);
  EXPECT_EQ(sign(0.5f), 1);
  double v = 7.0;
  clamp_in_place(v, 0.0, 1.0);
  EXPECT_EQ(v, 1.0);
}

class HalfPlane : public BoundingBoxCustomChecker {
 public:
  // Accepts every point left of x = 0 without any size limit, so a match shows the custom checker
  // was asked.
  bool is_inside(const Point& p) override { return p.get_x() < 0; }
};

TEST(Geometry, HitBoxes) {
  BoundingBoxDefaultChecker fresh;
  // A default-constructed checker rejects even the origin and the INT_MIN corner.
  EXPECT_FALSE(fresh.is_inside(Point(INT_MIN, INT_MIN)));
  EXPECT_FALSE(fresh.is_inside(Point(0, 0)));

  BoundingBoxDefaultChecker box(Point(10, 10));
  EXPECT_TRUE(box.is_inside(Point(9, 9)));
  EXPECT_FALSE(box.is_inside(Point(10, 9)));
  HalfPlane half;
  // Once a custom checker is set, the box defers to it entirely and the checker records the box as
  // its owner.
  box.set_custom_checker(&half);
  EXPECT_EQ(half.get_owner(), &box);
  EXPECT_FALSE(box.is_inside(Point(5, 5))) << "the rectangle is no longer consulted";
  EXPECT_TRUE(box.is_inside(Point(-100, 5000)));
  BoundingBoxDefaultChecker copy;
  // Assignment carries the custom checker across: the copy accepts (-1, 0), which lies outside any
  // rectangle of its own.
  copy = box;
  EXPECT_TRUE(copy.is_inside(Point(-1, 0)));
}

TEST(Messages, FieldsAndTimerIds) {
  MessageDown down(1, 2, 3, 4);  // top, left, bottom, right
  // The constructor takes top, left, bottom and right, so get_area reorders (1, 2, 3, 4) into
  // Rect(2, 1, 4, 3).
  EXPECT_EQ(down.get_area(), Rect(2, 1, 4, 3));

  // Ids are handed out per process starting at 1, so these expectations assume no earlier SetTimer
  // ran in the same test binary.
  int32_t first = 0, second = 0;
  SetTimer a(nullptr, 0.1f, first);
  SetTimer b(nullptr, 0.1f, second);
  EXPECT_EQ(first, 1) << "the first id of the process";
  EXPECT_EQ(second, 2);
  EXPECT_EQ(b.get_id(), 2);

  Notify tick(7, 1.25);
  EXPECT_EQ(tick.get_area(), Rect(0, 0, 0, 0));
  EXPECT_EQ(tick.get_id(), 7);
  EXPECT_EQ(tick.get_time(), 1.25);

  MouseClick release(Rect(3, 4, 3, 4), Point(3, 4), 0, 2, 0);
  MouseClick copy(release);
  EXPECT_EQ(copy.get_buttons(), 0);
  EXPECT_EQ(copy.get_modifiers(), 2);
  EXPECT_EQ(copy.get_pos(), Point(3, 4));

  // The facets a receiver tests for.
  MessageInterface& msg = release;
  // Receivers tell message kinds apart by casting to facet interfaces. A click is a MouseMessage
  // and not a GraphicMessage.
  EXPECT_NE(dynamic_cast<MouseMessage*>(&msg), nullptr);
  EXPECT_EQ(dynamic_cast<GraphicMessage*>(&msg), nullptr);
  Redraw redraw(nullptr, Rect(0, 0, 8, 8));
  EXPECT_NE(dynamic_cast<GraphicMessage*>(static_cast<MessageInterface*>(&redraw)), nullptr);

  TextInputFinished cancelled("0.2", false);
  EXPECT_EQ(cancelled.get_text(), "0.2");
  EXPECT_FALSE(cancelled.is_accepted());
  EXPECT_EQ(Disconnecting().get_area(), kWholeWindowArea);
  MouseRelease plain(nullptr);
  EXPECT_FALSE(plain.has_pos());
  EXPECT_EQ(Invalidate().get_rect(), Rect(0, 0, 0, 0));
}

// Records what reaches it, answering a fixed result.
class Sink : public MessageHandlerInterface {
 public:
  // Answers 5 so a test can tell that a result came from this sink and not from a default.
  int32_t handle_message(MessageInterface& msg) override {
    got.push_back(&msg);
    if (auto* inv = dynamic_cast<Invalidate*>(&msg)) rects.push_back(inv->get_rect());
    return 5;
  }
  std::vector<MessageInterface*> got;
  std::vector<Rect> rects;
};

TEST(TreeNode, UpMessagesClimbAndShowSetsVisibility) {
  SPTreeNodeInterface node;
  Invalidate inv(1, 2, 3, 4);
  // An up message goes to the parent and returns its answer. With no parent the answer is -1.
  EXPECT_EQ(node.handle_message(inv), -1) << "a root whose parent was never set";
  Sink window;
  node.set_parent(&window);
  EXPECT_EQ(node.handle_message(inv), 5);
  ASSERT_EQ(window.got.size(), 1u);
  EXPECT_EQ(window.got[0], &inv);

  // Nodes start hidden. ShowObject is handled in place and answers 0 without reaching the parent.
  EXPECT_FALSE(node.is_visible());
  ShowObject show(kWholeWindowArea, true);
  EXPECT_EQ(node.handle_message(show), 0);
  EXPECT_TRUE(node.is_visible());
  EXPECT_EQ(window.got.size(), 1u) << "down messages stay in the tree";

  node.set_bounding_rect(Rect(1, 1, 5, 5));
  // invalidate sends an Invalidate carrying the node's bounding rect up to the parent, which
  // becomes the sink's second rect.
  EXPECT_EQ(node.invalidate(), 5);
  ASSERT_EQ(window.rects.size(), 2u);
  EXPECT_EQ(window.rects[1], Rect(1, 1, 5, 5));
}

TEST(TreeNode, OutlineIsClippedToTheBuffer) {
  RenderingBufferMemory buffer(Point(6, 4));
  buffer.fill(0);
  OutlineRect outline;
  outline.set_color(0x00ff0000);
  // The outline goes on the last row and column inside the rect, at y 2 and x 8. Its top row (y
  // -1) and its right column fall outside the 6 x 4 buffer and are dropped.
  outline.draw(buffer, Rect(2, -1, 9, 3));
  const char* expected[] = {
      "..x...",
      "..x...",
      "..xxxx",
      "......",
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(buffer.use_pixels()[y * 6 + x], expected[y][x] == 'x' ? 0x00ff0000u : 0u) << x << "," << y;
  // The unset rectangle of a fresh box draws nothing and does not wrap.
  outline.draw(buffer, Rect(INT_MIN, INT_MIN, INT_MIN, INT_MIN));
}

}  // namespace
}  // namespace pengui
