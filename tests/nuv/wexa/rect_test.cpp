// Points, sizes and rectangles: edges, intersection, merging, rounding and
// margins, as tables of the cases a frame tree and a dirty list meet.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

using nuv::wexa::Point;
using nuv::wexa::Rect;
using nuv::wexa::Size;

namespace {

// Compares each field with exact float equality, so a failure names the field that differs and
// carries `what` to tell the case or operator apart.
void expect_rect(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_EQ(actual.x, expected.x) << what;
  EXPECT_EQ(actual.y, expected.y) << what;
  EXPECT_EQ(actual.w, expected.w) << what;
  EXPECT_EQ(actual.h, expected.h) << what;
}

}  // namespace

// The area is half-open: the left and top edges count as inside, the right and bottom edges do
// not, so a rectangle of zero width holds no point, not even its own origin.
TEST(Rect, InsideHoldsLeftAndTopEdgesOnly) {
  const Rect r(0, 0, 10, 10);
  const struct {
    Point p;
    bool inside;
  } cases[] = {
      {{0, 0}, true},      {{9.99f, 9.99f}, true}, {{10, 5}, false}, {{5, 10}, false},
      {{-0.01f, 5}, false}, {{5, -0.01f}, false},  {{5, 5}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(r.is_inside(c.p), c.inside) << c.p.x << ", " << c.p.y;
  EXPECT_FALSE(Rect(0, 0, 0, 10).is_inside(Point(0, 0)));
}

TEST(Rect, IntersectionIsNotClamped) {
  const struct {
    Rect a, b, expected;
    bool intersecting, touching;
  } cases[] = {
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}, false, false},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false, true},
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true, true},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true, true},
      {{0, 0, 10, 10}, {10, 10, 1, 1}, {10, 10, 0, 0}, false, true},
      {{0, 0, 10, 10}, {0, 11, 10, 1}, {0, 11, 10, -1}, false, false},
  };
  // Each case runs both operand orders and the in-place form, so & must come out the same either
  // way. The result keeps the larger left and top and may get a negative size: for (0,0,10,10) &
  // (20,20,5,5), x is 20 and the right edge is min(10, 25) = 10, so w is 10 - 20 = -10.
  for (const auto& c : cases) {
    expect_rect(c.a & c.b, c.expected, "a & b");
    expect_rect(c.b & c.a, c.expected, "b & a");
    Rect in_place = c.a;
    in_place &= c.b;
    expect_rect(in_place, c.expected, "&=");
    // Touching also accepts a zero width or height from the intersection, as with (10,0,0,5);
    // intersecting needs both to be positive.
    EXPECT_EQ(c.a.is_intersecting(c.b), c.intersecting);
    EXPECT_EQ(c.a.is_touching(c.b), c.touching);
  }
  EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Rect(2, 3, 4, 5)));
  EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Rect(5, 5, 10, 10)));
}

TEST(Rect, BoundingBoxAndMerge) {
  const struct {
    Rect a, b, merged, bounding;
  } cases[] = {
      // An empty side stands for nothing in merge, not in |.
      {{0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 4, 6}},
      {{1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}, {0, 0, 4, 6}},
      {{1, 2, 3, 4}, {10, 10, 0, 5}, {1, 2, 3, 4}, {1, 2, 9, 13}},
      {{1, 2, 3, 4}, {-1, 5, 2, 2}, {-1, 2, 5, 5}, {-1, 2, 5, 5}},
  };
  // merge ignores a side that has no area, while | still takes that side's corner: (1,2,3,4) |
  // (10,10,0,5) spans x from 1 to 10 and y from 2 to 15, giving w 9 and h 13.
  for (const auto& c : cases) {
    Rect m = c.a;
    m.merge(c.b);
    expect_rect(m, c.merged, "merge");
    expect_rect(c.a | c.b, c.bounding, "|");
    Rect u = c.a;
    u |= c.b;
    expect_rect(u, c.bounding, "|=");
  }
}

TEST(Rect, RoundingPutsBothEdgesOnWholePixels) {
  const struct {
    Rect in, rounded, rounded_out;
  } cases[] = {
      {{0.4f, 0.4f, 0.4f, 0.4f}, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {{0.5f, 0.5f, 1.0f, 1.0f}, {1, 1, 1, 1}, {0, 0, 2, 2}},
      {{-2.5f, -2.5f, 1, 1}, {-2, -2, 1, 1}, {-3, -3, 2, 2}},
      {{1.2f, 3.7f, 2.6f, 0.2f}, {1, 4, 3, 0}, {1, 3, 3, 1}},
      {{2, 3, 4, 5}, {2, 3, 4, 5}, {2, 3, 4, 5}},
  };
  // round rounds the left and right edges separately, halves going up. For (0.5,0.5,1,1) the edges
  // 0.5 and 1.5 become 1 and 2, so w is 1. round_out floors the left edge and ceils the right,
  // giving 0 and 2. For y 3.7 and h 0.2, round gives edges 4 and 4 (h 0), and round_out gives 3
  // and 4 (h 1).
  for (const auto& c : cases) {
    Rect r = c.in;
    r.round();
    expect_rect(r, c.rounded, "round");
    r = c.in;
    r.round_out();
    expect_rect(r, c.rounded_out, "round_out");
    expect_rect(c.in.get_round_out(), c.rounded_out, "get_round_out");
  }
}

TEST(Rect, MarginsGrowShrinkAndArithmetic) {
  const Rect start(10, 10, 10, 10);
  const Rect margin(1, 2, 3, 4);
  Rect r = start;
  // The margin's fields act as left, top, right and bottom amounts: x 10 - 1 = 9, y 10 - 2 = 8, w
  // 10 + 1 + 3 = 14, h 10 + 2 + 4 = 16.
  r.grow(margin);
  expect_rect(r, Rect(9, 8, 14, 16), "grow");
  r.shrink(margin);
  expect_rect(r, start, "shrink");

  // The margin is the distance from the origin to each edge: left 3, top 4, right 10 - 3 = 7,
  // bottom 20 - 4 = 16.
  expect_rect(Rect::make_margin(Rect(-3, -4, 10, 20)), Rect(3, 4, 7, 16), "margin from a relative rect");
  expect_rect(margin + margin, Rect(2, 4, 6, 8), "sum");
  expect_rect(margin - margin, Rect(), "difference");
  EXPECT_TRUE((margin - margin).is_zero());
  EXPECT_FALSE(margin.is_zero());

  Rect m(0.5f, 1.4f, -0.5f, 2.2f);
  m.round_margin();
  expect_rect(m, Rect(1, 1, 0, 2), "round_margin");
  m = Rect(0.5f, 1.4f, -0.5f, 2.2f);
  // Left and top are floored and right and bottom are ceiled, so -0.5 becomes -0.0f, which
  // compares equal to 0.
  m.round_margin_out();
  expect_rect(m, Rect(0, 1, -0.0f, 3), "round_margin_out");

  expect_rect(Rect(1, 2, 3, 4) + Point(10, 20), Rect(11, 22, 3, 4), "translated");
  expect_rect(Rect(1, 2, 3, 4) - Point(1, 2), Rect(0, 0, 3, 4), "translated back");
}

TEST(Rect, AccessorsTestsAndOrder) {
  Rect r(1, 2, 3, 4);
  EXPECT_EQ(r.get_right(), 4);
  EXPECT_EQ(r.get_bottom(), 6);
  // Each setter moves only its own edge, so w becomes 10 - 1 = 9 and h becomes 1 - 2 = -1.
  // Normalizing swaps that height back to y 1, h 1.
  r.set_right(10);
  r.set_bottom(1);
  expect_rect(r, Rect(1, 2, 9, -1), "set_right, set_bottom");
  EXPECT_TRUE(r.is_empty());
  EXPECT_TRUE(r.is_negative());
  expect_rect(r.get_normalized(), Rect(1, 1, 9, 1), "normalized");
  r.set_x(0);
  expect_rect(r, Rect(0, 2, 9, -1), "set_x keeps the size");

  const Point centre = Rect(10, 20, 4, 8).get_point_at(0.5f, 0.5f);
  EXPECT_EQ(centre, Point(12, 24));

  const float big = std::numeric_limits<float>::max();
  // Only a value at float max counts as infinite; 1e30 does not.
  EXPECT_TRUE(Rect(0, 0, big, 1).is_infinite());
  EXPECT_FALSE(Rect(0, 0, 1e30f, 1).is_infinite());
  EXPECT_TRUE(Point(0, big).is_infinite());
  EXPECT_TRUE(Size(-1, 0).is_negative());

  // The set orders rectangles by x, then y, then w, then h.
  std::set<Rect> sorted = {Rect(1, 1, 2, 2), Rect(0, 5, 1, 1), Rect(1, 1, 1, 9), Rect(1, 0, 0, 0)};
  std::vector<Rect> order(sorted.begin(), sorted.end());
  ASSERT_EQ(order.size(), 4u);
  expect_rect(order[0], Rect(0, 5, 1, 1), "first");
  expect_rect(order[1], Rect(1, 0, 0, 0), "second");
  expect_rect(order[2], Rect(1, 1, 1, 9), "third");
  expect_rect(order[3], Rect(1, 1, 2, 2), "fourth");
}

TEST(PointSize, ArithmeticAndRounding) {
  Point p(1, 2);
  p += Size(0.5f, -0.5f);
  EXPECT_EQ(p, Point(1.5f, 1.5f));
  EXPECT_EQ(Point(5, 5) - Point(2, 1), Size(3, 4));
  EXPECT_EQ(2.0f * Size(1, 2), Size(2, 4));
  Size s(1, 1);
  s *= 3;
  s -= Size(1, 0);
  EXPECT_EQ(s, Size(2, 3));

  const struct {
    float in, floor, ceil, round;
  } cases[] = {
      {2.5f, 2, 3, 3}, {-2.5f, -3, -2, -2}, {-0.4f, -1, -0.0f, 0}, {0.49f, 0, 1, 0}, {7, 7, 7, 7},
  };
  // Halves round up here as well: -2.5 gives -2. Ceiling -0.4 gives -0.0f, which equals the 0 in
  // the table.
  for (const auto& c : cases) {
    const Point in(c.in, -c.in);
    EXPECT_EQ(in.get_floor().x, c.floor) << c.in;
    EXPECT_EQ(in.get_ceil().x, c.ceil) << c.in;
    EXPECT_EQ(in.get_round().x, c.round) << c.in;
    EXPECT_EQ(Size(c.in, 0).get_round().w, c.round) << c.in;
  }
  EXPECT_TRUE(Point(1, 2) < Point(1, 3));
  EXPECT_FALSE(Point(1, 2) < Point(0, 3));
  EXPECT_EQ(Point::_zero, Point(0, 0));
  EXPECT_TRUE(Rect::_zero.is_zero());
}
