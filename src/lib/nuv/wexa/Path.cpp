/*
 * Builds polylines: straight segments, cubic curves flattened by recursive halving, rectangles and
 * ellipses. It also keeps running min and max bounds as points are added. The padded integer
 * bounding box is rebuilt lazily when _dirty is set. Hit testing checks that box first, then the
 * distance from the point to each segment.
 */
#include "nuv/wexa/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nuv::wexa {

namespace {

constexpr float PI = 3.1415927f;
constexpr int MAX_CURVE_DEPTH = 9;  // 2^9 = 512 segments at most
constexpr float FLATNESS = 0.25f;

Point mid(const Point& a, const Point& b) { return Point((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f); }

}  // namespace

void Path::clear() {
  _points.clear();
  _closed = false;
  _min_x = _min_y = _max_x = _max_y = 0;
  _dirty = true;
  _bounding_box = Rect::_zero;
}

void Path::move_to(const Point& p) {
  // Drops any earlier points, and the bounds restart at this point.
  _points.assign(1, p);
  // A new outline starts open, so that close() can finish it.
  _closed = false;
  _min_x = _max_x = p.x;
  _min_y = _max_y = p.y;
  _dirty = true;
}

void Path::line_to(const Point& p) {
  // A line with no start point acts as move_to.
  if (_points.empty()) {
    move_to(p);
    return;
  }
  _points.push_back(p);
  extend_bounds(p);
  _dirty = true;
}

void Path::curve_to(const Point& c1, const Point& c2, const Point& end) {
  // A curve needs a start point, so on an empty path it is ignored.
  if (_points.empty()) return;
  const Point start = _points.back();
  add_curve(start, c1, c2, end, 0);
  _dirty = true;
}

void Path::add_curve(const Point& p0, const Point& p1, const Point& p2, const Point& p3, int depth) {
  // Sums the second differences of the control points, which is zero when they lie evenly on a
  // line. Such a curve becomes a single segment to p3.
  const float flatness = std::fabs(p0.x + p2.x - 2 * p1.x) + std::fabs(p0.y + p2.y - 2 * p1.y) +
                         std::fabs(p1.x + p3.x - 2 * p2.x) + std::fabs(p1.y + p3.y - 2 * p2.y);
  if (flatness <= FLATNESS || depth >= MAX_CURVE_DEPTH) {
    _points.push_back(p3);
    extend_bounds(p3);
    return;
  }
  const Point m01 = mid(p0, p1);
  const Point m12 = mid(p1, p2);
  const Point m23 = mid(p2, p3);
  const Point m012 = mid(m01, m12);
  const Point m123 = mid(m12, m23);
  // De Casteljau split at t = 0.5. The two halves share m, and only end points are pushed, so no
  // point is duplicated.
  const Point m = mid(m012, m123);
  add_curve(p0, m01, m012, m, depth + 1);
  add_curve(m, m123, m23, p3, depth + 1);
}

void Path::close() {
  if (_points.empty() || _closed) return;
  const Point first = _points.front();
  // Closing appends a copy of the first point, and a second close does nothing.
  _points.push_back(first);
  _closed = true;
}

void Path::set_rect(const Rect& r) {
  _points = {Point(r.x, r.y), Point(r.x + r.w, r.y), Point(r.x + r.w, r.y + r.h), Point(r.x, r.y + r.h),
             Point(r.x, r.y)};
  _closed = true;
  _min_x = r.x;
  _min_y = r.y;
  _max_x = r.x + r.w;
  _max_y = r.y + r.h;
  update_bounding_box();
}

void Path::set_ellipse(const Rect& r) {
  const double area = std::floor(r.w * r.h);
  // Past 2^62 the point list cannot be had anyway: reserve throws bad_alloc.
  int64_t n = !(area >= 1) ? 0 : area < 0x1p62 ? static_cast<int64_t>(area) / 16 : int64_t{1} << 58;
  // Fewer than 5 rounds would divide the turn by zero (n = 1) or collapse
  // the outline into a point or a segment.
  if (n < 5) n = 5;
  _points.clear();
  // One extra slot holds the closing copy of the first point.
  _points.reserve(static_cast<size_t>(n) + 1);
  const float step = 2 * PI / static_cast<float>(n - 1);
  // f = 1 − cos(step) and g = sin(step), so each loop round rotates (c, s) by one step without a
  // sin/cos call per point.
  const float f = 2 * std::sin(step / 2) * std::sin(step / 2);
  const float g = std::sin(step);
  float c = 1;
  float s = 0;
  for (int64_t i = 0; i < n; ++i) {
    const float nc = c - (s * g + c * f);
    const float ns = s - (s * f - g * c);
    c = nc;
    s = ns;
    // The unit circle in [−1, 1] is mapped onto the rectangle. Example: 40×20 gives area 800, so n
    // = 50 points.
    _points.emplace_back(r.x + (c * 0.5f + 0.5f) * r.w, r.y + (s * 0.5f + 0.5f) * r.h);
  }
  const Point first = _points.front();
  _points.push_back(first);
  _closed = true;
  _min_x = r.x;
  _min_y = r.y;
  _max_x = r.x + r.w;
  _max_y = r.y + r.h;
  update_bounding_box();
}

const Rect& Path::get_bounding_box() const {
  if (_dirty) update_bounding_box();
  return _bounding_box;
}

bool Path::is_hit(const Point& p, float width) {
  Rect box = get_bounding_box();
  // Cheap rejection: a point outside the box grown by width cannot be within width of any segment.
  box.grow(Rect(width, width, width, width));
  if (!box.is_inside(p)) return false;
  const float limit = width * width;
  for (size_t i = 0; i + 1 < _points.size(); ++i) {
    const Point& a = _points[i];
    const Point& b = _points[i + 1];
    const Size d = b - a;
    const float len2 = d.w * d.w + d.h * d.h;
    if (len2 == 0) continue;
    const Size e = p - a;
    const float g = d.w * e.w + d.h * e.h;
    // Only a point whose perpendicular foot falls within the segment is measured against it.
    // Segments of zero length are skipped above.
    if (g < 0 || g > len2) continue;
    const float t = g / len2;
    const Size dist = e - d * t;
    // The test compares the distance against width itself, squared.
    if (dist.w * dist.w + dist.h * dist.h <= limit) return true;
  }
  return false;
}

void Path::extend_bounds(const Point& p) {
  _min_x = std::min(_min_x, p.x);
  _min_y = std::min(_min_y, p.y);
  _max_x = std::max(_max_x, p.x);
  _max_y = std::max(_max_y, p.y);
}

void Path::update_bounding_box() const {
  // Pads by one and rounds outward. Example: x from 2.3 to 5.2 gives x0 = floor(1.3) = 1, x1 =
  // ceil(6.2) = 7, so the box has x 1 and width 6.
  const float x0 = std::floor(_min_x - 1);
  const float y0 = std::floor(_min_y - 1);
  const float x1 = std::ceil(_max_x + 1);
  const float y1 = std::ceil(_max_y + 1);
  _bounding_box = Rect(x0, y0, x1 - x0, y1 - y0);
  _dirty = false;
}

}  // namespace nuv::wexa
