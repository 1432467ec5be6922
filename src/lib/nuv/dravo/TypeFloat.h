// A key-framed float, blended linearly by the easing's weight.
#pragma once

#include "nuv/dravo/TypeKeyframable.h"

namespace nuv::dravo {

template <class Owner>
class TypeFloat : public TypeKeyframable<Owner, float, float, float> {
  using Base = TypeKeyframable<Owner, float, float, float>;

 public:
  // The GUI value and the render-side value both start at initial, and the pre-change notice may
  // be left null.
  TypeFloat(Owner* owner, typename Base::Notice change_notice, typename Base::Notice pre_change_notice = nullptr,
            float initial = 0.0f)
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(float& out, float in) override { out = in; }
  // Blends linearly by the easing weight: a = 2, b = 6, y = 0.25 gives 2 + 4 × 0.25 = 3.
  void interpolate(float& out, const float& a, const float& b, float y) override { out = a + (b - a) * y; }
};

}  // namespace nuv::dravo
