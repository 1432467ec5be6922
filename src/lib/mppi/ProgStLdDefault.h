// The preset bar's blend: continuous parameters move in a straight line
// between the two programs, stepped ones take the target's value at once.
#pragma once

#include "mppi/ProgStLdInterface.h"

namespace mppi {

class ProgStLdDefault : public ProgStLdInterface {
 public:
  // A parameter that is not automatable is left at 0 (this product has none).
  void blend(ProgramSlot& out, const ProgramSlot& a, const ProgramSlot& b, double t) override;
};

}  // namespace mppi
