/*
 * Rounds and tests a Size's width and height alike, using std::floor and std::ceil.
 */
#include "nuv/wexa/Size.h"

#include <cmath>
#include <limits>

namespace nuv::wexa {

const Size Size::_zero;

void Size::floor() {
  w = std::floor(w);
  h = std::floor(h);
}

void Size::ceil() {
  w = std::ceil(w);
  h = std::ceil(h);
}

void Size::round() {
  // -0.5 becomes 0 and 0.5 becomes 1.
  w = std::floor(w + 0.5f);
  h = std::floor(h + 0.5f);
}

bool Size::is_infinite() const {
  constexpr float big = std::numeric_limits<float>::max();
  // Positive infinity counts; NaN does not.
  return w >= big || h >= big;
}

}  // namespace nuv::wexa
