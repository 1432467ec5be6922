// A key-framed int: no blending, the end value takes over once the easing
// reaches 1.
#pragma once

#include "nuv/dravo/TypeKeyframable.h"

namespace nuv::dravo {

template <class Owner>
class TypeInt : public TypeKeyframable<Owner, int, int, int> {
  using Base = TypeKeyframable<Owner, int, int, int>;

 public:
  TypeInt(Owner* owner, typename Base::Notice change_notice, typename Base::Notice pre_change_notice = nullptr,
          int initial = 0)
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(int& out, int in) override { out = in; }
  void interpolate(int& out, const int& a, const int& b, float y) override { out = y >= 1 ? b : a; }
};

}  // namespace nuv::dravo
