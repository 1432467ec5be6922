/*
 * Rounds and tests a Point's two components alike, using std::floor and std::ceil.
 */
#include "nuv/wexa/Point.h"

#include <cmath>
#include <limits>

namespace nuv::wexa {

const Point Point::_zero;

void Point::floor() {
  x = std::floor(x);
  y = std::floor(y);
}

void Point::ceil() {
  x = std::ceil(x);
  y = std::ceil(y);
}

void Point::round() {
  // Rounding adds a half and floors, so -2.5 gives -2 and 2.5 gives 3.
  x = std::floor(x + 0.5f);
  y = std::floor(y + 0.5f);
}

bool Point::is_infinite() const {
  constexpr float big = std::numeric_limits<float>::max();
  // Positive infinity passes as well; negative infinity and NaN do not.
  return x >= big || y >= big;
}

}  // namespace nuv::wexa
