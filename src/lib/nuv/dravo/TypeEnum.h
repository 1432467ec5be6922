// A key-framed enumeration, at the template's default enumerator at first.
#pragma once

#include "nuv/dravo/TypeKeyframableStep.h"

namespace nuv::dravo {

template <class Owner, class E, E DEFAULT>
class TypeEnum : public TypeKeyframableStep<Owner, E, E> {
  using Base = TypeKeyframableStep<Owner, E, E>;

 public:
  TypeEnum(Owner* owner, typename Base::Notice change_notice, typename Base::Notice pre_change_notice = nullptr,
           E initial = DEFAULT)
      : Base(owner, change_notice, pre_change_notice, initial) {}
  using Base::operator=;
};

}  // namespace nuv::dravo
