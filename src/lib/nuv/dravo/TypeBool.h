// A key-framed bool, false at first.
#pragma once

#include "nuv/dravo/TypeKeyframableStep.h"

namespace nuv::dravo {

template <class Owner>
using TypeBool = TypeKeyframableStep<Owner, bool, bool>;

}  // namespace nuv::dravo
