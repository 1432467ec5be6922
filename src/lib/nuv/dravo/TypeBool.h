// A key-framed bool: no blending, the end value takes over once the easing
// reaches 1 (with the default step at the end of the transition).
#pragma once

#include "nuv/dravo/TypeKeyframable.h"

namespace nuv::dravo {

template <class Owner>
class TypeBool : public TypeKeyframable<Owner, bool, bool, bool> {
  using Base = TypeKeyframable<Owner, bool, bool, bool>;

 public:
  TypeBool(Owner* owner, typename Base::Notice change_notice, typename Base::Notice pre_change_notice = nullptr,
           bool initial = false)
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(bool& out, bool in) override { out = in; }
  void interpolate(bool& out, const bool& a, const bool& b, float y) override { out = y >= 1 ? b : a; }
};

}  // namespace nuv::dravo
