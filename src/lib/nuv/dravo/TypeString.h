// A key-framed UTF-8 text, empty at first. Texts travel to the render thread
// as owned heap copies.
#pragma once

#include <string>

#include "nuv/dravo/TypeKeyframableStep.h"

namespace nuv::dravo {

template <class Owner>
using TypeString = TypeKeyframableStep<Owner, std::string, const std::string&>;

}  // namespace nuv::dravo
