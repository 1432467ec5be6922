// Atomic maximum: new value = old when old >= operand, else operand.
#pragma once

#include "nuv/conc/AtomicInt.h"

namespace nuv::conc {

template <class T>
class AioMax {
 public:
  explicit AioMax(T operand) : _operand(operand) {}
  virtual ~AioMax() = default;

  T compute(T old_value) const { return old_value >= _operand ? old_value : _operand; }

 private:
  T _operand;
};

}  // namespace nuv::conc
