// A rectangle of pixels: x1, y1 inclusive, x2, y2 exclusive, so the width is
// x2 - x1. Nothing keeps it ordered; `normalize` empties an inverted one.
//
//   pengui::Rect tile(0, 0, 128, 128);
//   tile.intersect(pengui::Rect(100, 50, 300, 90));   // {100, 50, 128, 90}
//   tile.contains(pengui::Point(127, 89));             // true; (128, 89) is not
#pragma once

#include <algorithm>
#include <cstdint>

#include "pengui/Point.h"

namespace pengui {

class Rect {
 public:
  constexpr Rect() = default;
  constexpr Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : _x1(x1), _y1(y1), _x2(x2), _y2(y2) {}
  constexpr Rect(const Point& top_left, const Point& bottom_right)
      : _x1(top_left.get_x()), _y1(top_left.get_y()), _x2(bottom_right.get_x()), _y2(bottom_right.get_y()) {}

  constexpr Point top_left() const { return Point(_x1, _y1); }
  constexpr Point bottom_right() const { return Point(_x2, _y2); }

  constexpr int32_t get_x1() const { return _x1; }
  constexpr int32_t get_y1() const { return _y1; }
  constexpr int32_t get_x2() const { return _x2; }
  constexpr int32_t get_y2() const { return _y2; }
  constexpr void set_x1(int32_t v) { _x1 = v; }
  constexpr void set_y1(int32_t v) { _y1 = v; }
  constexpr void set_x2(int32_t v) { _x2 = v; }
  constexpr void set_y2(int32_t v) { _y2 = v; }

  constexpr int32_t get_width() const { return _x2 - _x1; }
  constexpr int32_t get_height() const { return _y2 - _y1; }
  constexpr Point get_size() const { return Point(get_width(), get_height()); }

  constexpr void offset(const Point& p) {
    _x1 += p.get_x();
    _y1 += p.get_y();
    _x2 += p.get_x();
    _y2 += p.get_y();
  }
  constexpr void offset_back(const Point& p) {
    _x1 -= p.get_x();
    _y1 -= p.get_y();
    _x2 -= p.get_x();
    _y2 -= p.get_y();
  }
  // Moved copies.
  static constexpr Rect offset(Rect r, const Point& p) {
    r.offset(p);
    return r;
  }
  static constexpr Rect offset_back(Rect r, const Point& p) {
    r.offset_back(p);
    return r;
  }

  // An inverted rectangle becomes {0, 0, 0, 0}; an empty but ordered one stays.
  constexpr void normalize() {
    if (_x2 < _x1 || _y2 < _y1) *this = Rect();
  }

  constexpr bool contains(const Point& p) const {
    return _x1 <= p.get_x() && p.get_x() < _x2 && _y1 <= p.get_y() && p.get_y() < _y2;
  }

  constexpr void intersect(const Rect& r) {
    _x1 = std::max(_x1, r._x1);
    _y1 = std::max(_y1, r._y1);
    _x2 = std::min(_x2, r._x2);
    _y2 = std::min(_y2, r._y2);
  }
  static constexpr Rect intersect(Rect a, const Rect& b) {
    a.intersect(b);
    return a;
  }

  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a._x1 == b._x1 && a._y1 == b._y1 && a._x2 == b._x2 && a._y2 == b._y2;
  }
  friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

 private:
  int32_t _x1 = 0;
  int32_t _y1 = 0;
  int32_t _x2 = 0;
  int32_t _y2 = 0;
};

// Both rectangles share at least one pixel (edges that only touch do not count).
constexpr bool overlap(const Rect& a, const Rect& b) {
  return a.get_x1() < b.get_x2() && b.get_x1() < a.get_x2() && a.get_y1() < b.get_y2() && b.get_y1() < a.get_y2();
}

}  // namespace pengui
