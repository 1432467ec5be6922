// A second stack beside the marks, of pairs of 32-bit values, that follows
// the drawing context's save and restore the same way. Nothing pushes
// aspects yet; the stack only keeps its levels. Render thread only.
#pragma once

#include <cstdint>

#include "nuv/dravo/private/AuxStack.h"

namespace nuv::dravo {

struct AspectEntry {
  int32_t first;
  int32_t second;
};

class AspectStack : public AuxStack<AspectEntry> {
 public:
  AspectStack() = default;
  AspectStack(const AspectStack&) = default;
  AspectStack& operator=(const AspectStack&) = default;
  ~AspectStack() override = default;
};

}  // namespace nuv::dravo
