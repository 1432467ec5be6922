// A key-framed colour: alpha, red, green, blue (straight, 0 to 1); the
// channels blend one by one.
#pragma once

#include <cstddef>

#include "nuv/dravo/TypeKeyframableFloats.h"
#include "nuv/ulix/Color.h"

namespace nuv::dravo {

struct ColorComponents {
  static constexpr std::size_t NBR_COMPONENTS = 4;
  static float get(const ulix::Color& c, std::size_t i) {
    const float v[] = {c.get_a(), c.get_r(), c.get_g(), c.get_b()};
    return v[i];
  }
  static ulix::Color make(const float* v) { return ulix::Color(v[0], v[1], v[2], v[3]); }
};

template <class Owner>
using TypeColor = TypeKeyframableFloats<Owner, ulix::Color, ColorComponents>;

}  // namespace nuv::dravo
