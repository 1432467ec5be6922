// A key-framed int, 0 at first.
#pragma once

#include "nuv/dravo/TypeKeyframableStep.h"

namespace nuv::dravo {

template <class Owner>
using TypeInt = TypeKeyframableStep<Owner, int, int>;

}  // namespace nuv::dravo
