// Atomic modular addition: new value = (old + operand) % modulus, the
// remainder of the C division (ring indexes; all values are non-negative).
#pragma once

#include "nuv/conc/AtomicInt.h"

namespace nuv::conc {

template <class T>
class AioAddMod {
 public:
  AioAddMod(T operand, T modulus) : _operand(operand), _modulus(modulus) {}
  virtual ~AioAddMod() = default;

  T compute(T old_value) const { return (old_value + _operand) % _modulus; }

 private:
  T _operand;
  T _modulus;
};

}  // namespace nuv::conc
