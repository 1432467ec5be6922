// A key-framed size: width, then height.
#pragma once

#include "nuv/dravo/TypeKeyframableFloats.h"
#include "nuv/wexa/Size.h"

namespace nuv::dravo {

template <class Owner>
using TypeSize =
    TypeKeyframableFloats<Owner, wexa::Size, MemberPairComponents<wexa::Size, &wexa::Size::w, &wexa::Size::h>>;

}  // namespace nuv::dravo
