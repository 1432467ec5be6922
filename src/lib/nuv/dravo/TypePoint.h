// A key-framed point: x, then y.
#pragma once

#include "nuv/dravo/TypeKeyframableFloats.h"
#include "nuv/wexa/Point.h"

namespace nuv::dravo {

template <class Owner>
using TypePoint =
    TypeKeyframableFloats<Owner, wexa::Point, MemberPairComponents<wexa::Point, &wexa::Point::x, &wexa::Point::y>>;

}  // namespace nuv::dravo
