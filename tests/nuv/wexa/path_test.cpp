// Paths: closing, flattened curves, ellipses and the hit test along an
// outline.
#include <gtest/gtest.h>

#include <cmath>

#include "nuv/wexa/Path.h"

using nuv::wexa::Path;
using nuv::wexa::Point;
using nuv::wexa::Rect;

TEST(Path, CloseAndBoundingBox) {
  Path path;
  path.close();
  EXPECT_TRUE(path.use_points().empty());
  EXPECT_FALSE(path.is_closed());

  path.line_to(Point(1.5f, 2.5f));  // an empty path starts here
  path.line_to(Point(4, -1));
  path.close();
  path.close();
  ASSERT_EQ(path.use_points().size(), 3u);
  EXPECT_EQ(path.use_points().back(), Point(1.5f, 2.5f));
  EXPECT_TRUE(path.is_closed());
  // One pixel around the points, on whole pixels.
  EXPECT_EQ(path.get_bounding_box(), Rect(0, -2, 5, 6));

  path.move_to(Point(7, 7));
  EXPECT_EQ(path.use_points().size(), 1u);
  EXPECT_FALSE(path.is_closed());
  EXPECT_EQ(path.get_bounding_box(), Rect(6, 6, 2, 2));

  path.clear();
  EXPECT_TRUE(path.use_points().empty());
  path.curve_to(Point(1, 1), Point(2, 2), Point(3, 3));
  EXPECT_TRUE(path.use_points().empty());
}

TEST(Path, CurvesFlattenIntoAtMost512Segments) {
  const struct {
    Point p0, c1, c2, end;
    size_t min_segments, max_segments;
  } cases[] = {
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 1, 1},                     // already flat
      {{0, 0}, {0, 100}, {100, 100}, {100, 0}, 16, 512},          // an arch
      {{0, 0}, {1e7f, -1e7f}, {-1e7f, 1e7f}, {5, 5}, 512, 512},    // the depth limit
  };
  for (const auto& c : cases) {
    Path path;
    path.move_to(c.p0);
    path.curve_to(c.c1, c.c2, c.end);
    const auto& pts = path.use_points();
    const size_t segments = pts.size() - 1;
    EXPECT_GE(segments, c.min_segments);
    EXPECT_LE(segments, c.max_segments);
    EXPECT_EQ(pts.back(), c.end);
  }
  // The arch's segments follow the curve: its top lies at y = 75.
  Path arch;
  arch.move_to(Point(0, 0));
  arch.curve_to(Point(0, 100), Point(100, 100), Point(100, 0));
  float top = 0;
  for (const Point& p : arch.use_points()) top = std::max(top, p.y);
  EXPECT_NEAR(top, 75, 0.25);
  EXPECT_EQ(arch.get_bounding_box(), Rect(-1, -1, 102, 77));
}

TEST(Path, EllipseFollowsItsRectangle) {
  const struct {
    Rect r;
    size_t points;  // rounds plus the closing point
  } cases[] = {
      {{0, 0, 80, 40}, 200 + 1},
      {{10, 10, 2, 2}, 5 + 1},   // too small for 5 rounds: 5
      {{0, 0, 5, 5}, 5 + 1},     // area 25 gives one round, which cannot make a turn
      {{0, 0, 0, 0}, 5 + 1},
  };
  for (const auto& c : cases) {
    Path path;
    path.set_ellipse(c.r);
    const auto& pts = path.use_points();
    ASSERT_EQ(pts.size(), c.points) << c.r.w;
    EXPECT_EQ(pts.front(), pts.back());
    EXPECT_TRUE(path.is_closed());
    const float cx = c.r.x + c.r.w / 2, cy = c.r.y + c.r.h / 2;
    for (const Point& p : pts) {
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      if (c.r.w == 0) continue;
      const float nx = (p.x - cx) / (c.r.w / 2), ny = (p.y - cy) / (c.r.h / 2);
      EXPECT_NEAR(nx * nx + ny * ny, 1, 1e-3);
    }
  }
}

TEST(Path, HitTestAlongTheOutline) {
  Path path;
  path.set_rect(Rect(10, 10, 20, 10));
  ASSERT_EQ(path.use_points().size(), 5u);
  EXPECT_EQ(path.get_bounding_box(), Rect(9, 9, 22, 12));
  const struct {
    Point p;
    float width;
    bool hit;
  } cases[] = {
      {{20, 10}, 1, true},      // on the top edge
      {{20, 11}, 1, true},      // one unit inside
      {{20, 11.5f}, 1, false},
      {{20, 8.5f}, 2, true},    // outside the box grown by the width
      {{30.5f, 15}, 1, true},   // right edge
      {{9.5f, 15}, 1, true},    // left edge
      {{20, 15}, 1, false},     // the middle is no outline
      {{40, 15}, 5, false},     // outside the grown box
      {{9, 9}, 1.5f, false},    // beyond the segments' ends
  };
  for (const auto& c : cases) EXPECT_EQ(path.is_hit(c.p, c.width), c.hit) << c.p.x << ", " << c.p.y;

  Path dot;
  dot.move_to(Point(1, 1));
  dot.line_to(Point(1, 1));
  EXPECT_FALSE(dot.is_hit(Point(1, 1), 5));  // zero-length segments are skipped
}
