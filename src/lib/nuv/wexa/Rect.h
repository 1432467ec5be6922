// A rectangle of the GUI stack: origin (x, y) and size (w, h) in float
// units. The left and top edges belong to it, the right (x + w) and bottom
// (y + h) edges do not. The same four floats serve as a margin, read as
// left, top, right, bottom (see grow and shrink).
//
//   wexa::Rect r(0, 0, 10, 10);
//   r.is_inside(wexa::Point(9.99f, 0));      // true
//   (r & wexa::Rect(10, 0, 5, 5)).w == 0;    // touching, not intersecting
#pragma once

#include "nuv/wexa/Point.h"
#include "nuv/wexa/Size.h"

namespace nuv::wexa {

class Rect {
 public:
  static const Rect _zero;

  constexpr Rect() = default;
  constexpr Rect(const Point& origin, const Size& size) : x(origin.x), y(origin.y), w(size.w), h(size.h) {}
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}

  // The margin that reaches `relative`, a rectangle given relative to a
  // point, from that point: left = -x, top = -y, right = x + w, bottom = y + h.
  static Rect make_margin(const Rect& relative);

  float get_x() const { return x; }
  float get_y() const { return y; }
  float get_right() const { return x + w; }
  float get_bottom() const { return y + h; }
  Point get_origin() const { return Point(x, y); }
  Size get_size() const { return Size(w, h); }
  void set_x(float v) { x = v; }
  void set_y(float v) { y = v; }
  void set_right(float v) { w = v - x; }
  void set_bottom(float v) { h = v - y; }
  void set_origin(const Point& p) { x = p.x; y = p.y; }
  void set_size(const Size& s) { w = s.w; h = s.h; }

  // Translation of the origin.
  Rect operator+(const Point& p) const { return Rect(x + p.x, y + p.y, w, h); }
  Rect operator-(const Point& p) const { return Rect(x - p.x, y - p.y, w, h); }
  Rect& operator+=(const Point& p) { x += p.x; y += p.y; return *this; }
  Rect& operator-=(const Point& p) { x -= p.x; y -= p.y; return *this; }

  // By a margin (left, top, right, bottom); shrink undoes grow.
  void grow(const Rect& margin);
  void shrink(const Rect& margin);

  // Margin arithmetic, member by member.
  Rect operator+(const Rect& o) const { return Rect(x + o.x, y + o.y, w + o.w, h + o.h); }
  Rect operator-(const Rect& o) const { return Rect(x - o.x, y - o.y, w - o.w, h - o.h); }
  Rect& operator+=(const Rect& o) { *this = *this + o; return *this; }
  Rect& operator-=(const Rect& o) { *this = *this - o; return *this; }
  bool is_zero() const { return x == 0 && y == 0 && w == 0 && h == 0; }
  void round_margin();      // each member to nearest
  void round_margin_out();  // left and top floored, right and bottom ceiled

  bool operator==(const Rect& o) const = default;
  // Origins first, then sizes: for ordered containers.
  bool operator<(const Rect& o) const;

  bool is_empty() const { return w <= 0 || h <= 0; }
  bool is_negative() const { return w < 0 || h < 0; }
  bool is_infinite() const;
  bool is_inside(const Point& p) const { return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h; }

  // origin + (w * fx, h * fy); (0.5, 0.5) is the centre.
  Point get_point_at(float fx, float fy) const { return Point(x + w * fx, y + h * fy); }
  // Negative extents made positive by moving the origin.
  Rect get_normalized() const;

  // Both edges on whole pixels, each rounded to nearest from the unrounded
  // values.
  void round();
  // The smallest whole-pixel rectangle that covers this one.
  void round_out();
  Rect get_round_out() const { Rect r = *this; r.round_out(); return r; }

  // Intersection: not clamped, disjoint rectangles give a negative extent.
  Rect operator&(const Rect& o) const;
  Rect& operator&=(const Rect& o) { *this = *this & o; return *this; }
  // Bounding box of both.
  Rect operator|(const Rect& o) const;
  Rect& operator|=(const Rect& o) { *this = *this | o; return *this; }
  // Like |=, with empty rectangles standing for nothing.
  void merge(const Rect& o);

  bool contains(const Rect& o) const { return (*this & o) == o; }
  bool is_intersecting(const Rect& o) const;
  bool is_touching(const Rect& o) const;  // shared edges count

  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

}  // namespace nuv::wexa
