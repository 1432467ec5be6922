// Atomic addition: new value = old + operand (apply with aio_exec).
#pragma once

#include "nuv/conc/AtomicInt.h"

namespace nuv::conc {

template <class T>
class AioAdd {
 public:
  explicit AioAdd(T operand) : _operand(operand) {}
  virtual ~AioAdd() = default;

  T compute(T old_value) const { return old_value + _operand; }

 private:
  T _operand;
};

}  // namespace nuv::conc
