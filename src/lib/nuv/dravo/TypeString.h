// A key-framed UTF-8 text: no blending, the old text shows until the easing
// reaches 1. Texts travel to the render thread as owned heap copies.
#pragma once

#include <string>

#include "nuv/dravo/TypeKeyframable.h"

namespace nuv::dravo {

template <class Owner>
class TypeString : public TypeKeyframable<Owner, std::string, const std::string&, std::string> {
  using Base = TypeKeyframable<Owner, std::string, const std::string&, std::string>;

 public:
  TypeString(Owner* owner, typename Base::Notice change_notice, typename Base::Notice pre_change_notice = nullptr,
             const std::string& initial = std::string())
      : Base(owner, change_notice, pre_change_notice, initial, initial) {}
  using Base::operator=;

  void convert(std::string& out, const std::string& in) override { out = in; }
  void interpolate(std::string& out, const std::string& a, const std::string& b, float y) override {
    out = y >= 1 ? b : a;
  }
};

}  // namespace nuv::dravo
