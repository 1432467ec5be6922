/*
 * Stores four corners and classifies them. set derives the parallelogram and rectangle flags from
 * the corners. get_bounding_box uses the rectangle flag to look at three corners instead of four.
 */
#include "nuv/wexa/Quad.h"

#include <algorithm>
#include <cmath>

namespace nuv::wexa {

namespace {

constexpr float TOLERANCE = 0.01f;

// The tolerance is absolute, so it stays 0.01 whatever the scale of the coordinates.
bool near(float v) { return std::fabs(v) < TOLERANCE; }

}  // namespace

Quad::Quad() = default;

// set is not called here, so the flags keep their true defaults; these corners always form an
// axis-aligned rectangle.
Quad::Quad(const Rect& r)
    : p0(r.x, r.y), p1(r.x + r.w, r.y), p2(r.x + r.w, r.y + r.h), p3(r.x, r.y + r.h) {}

Quad::Quad(const Point& a, const Point& b, const Point& c, const Point& d) { set(a, b, c, d); }

void Quad::set(const Point& a, const Point& b, const Point& c, const Point& d) {
  p0 = a;
  p1 = b;
  p2 = c;
  p3 = d;
  // A parallelogram when edge p0→p1 equals edge p3→p2 in both axes. For (0,0), (4,0), (5,2), (1,2)
  // both edges are (4, 0), so it passes.
  _is_parallelogram = near((p1.x - p0.x) - (p2.x - p3.x)) && near((p1.y - p0.y) - (p2.y - p3.y));
  // A rectangle when the first edge is horizontal and the second vertical, or the reverse. The
  // example above fails because p2.x - p1.x = 1.
  _is_rect = _is_parallelogram && ((near(p1.y - p0.y) && near(p2.x - p1.x)) ||
                                   (near(p1.x - p0.x) && near(p2.y - p1.y)));
}

void Quad::get_parallelogram(Point& origin, Point& end_u, Point& end_v) const {
  origin = p0;
  end_u = p1;
  end_v = p3;
}

// For a rectangle, p0 and p2 are opposite corners, so p3 adds no extreme.
Rect Quad::get_bounding_box_rect() const {
  const float x0 = std::min({p0.x, p1.x, p2.x});
  const float y0 = std::min({p0.y, p1.y, p2.y});
  const float x1 = std::max({p0.x, p1.x, p2.x});
  const float y1 = std::max({p0.y, p1.y, p2.y});
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Quad::get_bounding_box() const {
  if (_is_rect) return get_bounding_box_rect();
  const float x0 = std::min({p0.x, p1.x, p2.x, p3.x});
  const float y0 = std::min({p0.y, p1.y, p2.y, p3.y});
  const float x1 = std::max({p0.x, p1.x, p2.x, p3.x});
  const float y1 = std::max({p0.y, p1.y, p2.y, p3.y});
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace nuv::wexa
