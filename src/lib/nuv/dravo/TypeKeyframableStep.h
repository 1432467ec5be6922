// A key-framed value that does not blend: assigned as it is, and during a
// transition the old value shows until the easing reaches 1 (with the
// default step, at the end of the transition). The front ends of bools,
// ints, enumerations and texts.
#pragma once

#include "nuv/dravo/TypeKeyframable.h"

namespace nuv::dravo {

template <class Owner, class T, class ArgT>
class TypeKeyframableStep : public TypeKeyframable<Owner, T, ArgT, T> {
  using Base = TypeKeyframable<Owner, T, ArgT, T>;

 public:
  TypeKeyframableStep(Owner* owner, typename Base::Notice change_notice,
                      typename Base::Notice pre_change_notice = nullptr, ArgT initial = T())
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(T& out, ArgT in) override { out = in; }
  void interpolate(T& out, const T& a, const T& b, float y) override { out = y >= 1 ? b : a; }
};

}  // namespace nuv::dravo
