// A key-framed enumeration starting at the template's default enumerator:
// no blending, the end value takes over once the easing reaches 1.
#pragma once

#include "nuv/dravo/TypeKeyframable.h"

namespace nuv::dravo {

template <class Owner, class E, E DEFAULT>
class TypeEnum : public TypeKeyframable<Owner, E, E, E> {
  using Base = TypeKeyframable<Owner, E, E, E>;

 public:
  TypeEnum(Owner* owner, typename Base::Notice change_notice, typename Base::Notice pre_change_notice = nullptr,
           E initial = DEFAULT)
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(E& out, E in) override { out = in; }
  void interpolate(E& out, const E& a, const E& b, float y) override { out = y >= 1 ? b : a; }
};

}  // namespace nuv::dravo
