// A pixel position or size of the editor: two signed 32-bit integers, x then
// y (x = width, y = height when used as a size). Window pixels unless the
// user says otherwise.
//
//   pengui::Point pos(10, 20);
//   pos += pengui::Point(1, 1);     // (11, 21)
#pragma once

#include <cstdint>

namespace pengui {

class Point {
 public:
  constexpr Point() = default;
  constexpr Point(int32_t x, int32_t y) : _x(x), _y(y) {}

  constexpr int32_t get_x() const { return _x; }
  constexpr int32_t get_y() const { return _y; }
  constexpr void set_x(int32_t x) { _x = x; }
  constexpr void set_y(int32_t y) { _y = y; }

  constexpr Point& operator+=(const Point& other) {
    _x += other._x;
    _y += other._y;
    return *this;
  }
  constexpr Point& operator-=(const Point& other) {
    _x -= other._x;
    _y -= other._y;
    return *this;
  }
  // Component-wise products, with another point or with one factor.
  constexpr Point& operator*=(const Point& other) {
    _x *= other._x;
    _y *= other._y;
    return *this;
  }
  constexpr Point& operator*=(int32_t factor) {
    _x *= factor;
    _y *= factor;
    return *this;
  }

  friend constexpr Point operator+(Point a, const Point& b) { return a += b; }
  friend constexpr Point operator-(Point a, const Point& b) { return a -= b; }
  friend constexpr Point operator*(Point a, const Point& b) { return a *= b; }
  friend constexpr Point operator*(Point a, int32_t factor) { return a *= factor; }
  friend constexpr bool operator==(const Point& a, const Point& b) { return a._x == b._x && a._y == b._y; }
  friend constexpr bool operator!=(const Point& a, const Point& b) { return !(a == b); }

 private:
  int32_t _x = 0;
  int32_t _y = 0;
};

// The dot product of two points.
constexpr int32_t dot(const Point& a, const Point& b) { return a.get_x() * b.get_x() + a.get_y() * b.get_y(); }

}  // namespace pengui
