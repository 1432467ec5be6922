// A primitive with a key-framed choice (by step, false at first) of whether
// its drawn geometry lands on whole device pixels.
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeBool.h"

namespace nuv::dravo {

class Hintable : public virtual Primitive {
 public:
  Hintable() : _hint(this, &Hintable::hint_changed) {}
  ~Hintable() override = default;

  TypeBool<Hintable> _hint;

 private:
  void hint_changed() { invalidate_bounds(); }
};

}  // namespace nuv::dravo
