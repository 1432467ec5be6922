// A position of the GUI stack, in float units. Point and Size arithmetic:
// a Point moved by a Size is a Point, two Points differ by a Size.
//
//   wexa::Point p(10, 20);
//   p += wexa::Size(0.5f, 0.5f);
//   p.round();  // (11, 21)
#pragma once

#include "nuv/wexa/Size.h"

namespace nuv::wexa {

class Point {
 public:
  static const Point _zero;

  constexpr Point() = default;
  constexpr Point(float x_, float y_) : x(x_), y(y_) {}

  Point operator+(const Size& s) const { return Point(x + s.w, y + s.h); }
  Point operator-(const Size& s) const { return Point(x - s.w, y - s.h); }
  Size operator-(const Point& o) const { return Size(x - o.x, y - o.y); }
  Point& operator+=(const Size& s) { x += s.w; y += s.h; return *this; }
  Point& operator-=(const Size& s) { x -= s.w; y -= s.h; return *this; }

  bool operator==(const Point& o) const = default;
  // Lexicographic, x first: for ordered containers.
  bool operator<(const Point& o) const { return x < o.x || (x == o.x && y < o.y); }

  // In place.
  void floor();
  void ceil();
  void round();  // floor(v + 0.5): halves go up, also below zero
  // Into a copy.
  Point get_floor() const { Point p = *this; p.floor(); return p; }
  Point get_ceil() const { Point p = *this; p.ceil(); return p; }
  Point get_round() const { Point p = *this; p.round(); return p; }

  bool is_negative() const { return x < 0 || y < 0; }
  bool is_infinite() const;  // a component at or above the largest finite float

  float x = 0;
  float y = 0;
};

}  // namespace nuv::wexa
