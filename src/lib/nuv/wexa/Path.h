// An outline made of line segments: moves, lines, cubic curves flattened
// into at most 512 segments each, rectangles and ellipses. Keeps the bounds
// of its points and a whole-pixel bounding box one pixel wider on each side,
// recomputed lazily. The only type of the geometry that allocates: a point
// list that cannot grow throws std::bad_alloc.
//
//   wexa::Path path;
//   path.set_rect(wexa::Rect(0, 0, 10, 10));
//   path.is_hit(wexa::Point(5, 0.5f), 1);   // true: near the top edge
#pragma once

#include <vector>

#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"

namespace nuv::wexa {

class Path {
 public:
  Path() = default;
  virtual ~Path() = default;

  void clear();

  const std::vector<Point>& use_points() const { return _points; }
  bool is_closed() const { return _closed; }

  void move_to(const Point& p);
  void line_to(const Point& p);
  // From the last point; nothing on an empty path.
  void curve_to(const Point& c1, const Point& c2, const Point& end);
  void close();

  void set_rect(const Rect& r);
  void set_ellipse(const Rect& r);

  // Lazily recomputed; a const path can be asked too (drawing takes one).
  const Rect& get_bounding_box() const;
  // Whether p lies within `width` of one of the segments (end caps and
  // points past a segment's ends do not count).
  bool is_hit(const Point& p, float width);

 private:
  void extend_bounds(const Point& p);
  void add_curve(const Point& p0, const Point& p1, const Point& p2, const Point& p3, int depth);
  void update_bounding_box() const;

  std::vector<Point> _points;
  bool _closed = false;
  float _min_x = 0;
  float _min_y = 0;
  float _max_x = 0;
  float _max_y = 0;
  mutable bool _dirty = true;
  mutable Rect _bounding_box;
};

}  // namespace nuv::wexa
