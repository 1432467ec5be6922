// A key-framed styled text: no blending, the old text shows until the easing
// reaches 1. Scriptures travel to the render thread as owned heap copies;
// the drawing code that uses one there rebinds its fonts.
#pragma once

#include "nuv/dravo/TypeKeyframable.h"
#include "nuv/ulix/Scripture.h"

namespace nuv::dravo {

template <class Owner>
class TypeScripture : public TypeKeyframable<Owner, ulix::Scripture, const ulix::Scripture&, ulix::Scripture> {
  using Base = TypeKeyframable<Owner, ulix::Scripture, const ulix::Scripture&, ulix::Scripture>;

 public:
  TypeScripture(Owner* owner, typename Base::Notice change_notice,
                typename Base::Notice pre_change_notice = nullptr, const ulix::Scripture& initial = ulix::Scripture())
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(ulix::Scripture& out, const ulix::Scripture& in) override { out = in; }
  void interpolate(ulix::Scripture& out, const ulix::Scripture& a, const ulix::Scripture& b, float y) override {
    out = y >= 1 ? b : a;
  }
};

}  // namespace nuv::dravo
