// A key-framed styled text, empty at first. Scriptures travel to the render
// thread as owned heap copies; the drawing code that uses one there rebinds
// its fonts.
#pragma once

#include "nuv/dravo/TypeKeyframableStep.h"
#include "nuv/ulix/Scripture.h"

namespace nuv::dravo {

template <class Owner>
using TypeScripture = TypeKeyframableStep<Owner, ulix::Scripture, const ulix::Scripture&>;

}  // namespace nuv::dravo
