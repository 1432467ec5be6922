// A key-framed rectangle: the origin's x and y, then the size's width and
// height.
#pragma once

#include <cstddef>

#include "nuv/dravo/TypeKeyframableFloats.h"
#include "nuv/wexa/Rect.h"

namespace nuv::dravo {

struct RectComponents {
  static constexpr std::size_t NBR_COMPONENTS = 4;
  static float get(const wexa::Rect& r, std::size_t i) {
    const float c[] = {r.x, r.y, r.w, r.h};
    return c[i];
  }
  static wexa::Rect make(const float* c) { return wexa::Rect(c[0], c[1], c[2], c[3]); }
};

template <class Owner>
using TypeRect = TypeKeyframableFloats<Owner, wexa::Rect, RectComponents>;

}  // namespace nuv::dravo
