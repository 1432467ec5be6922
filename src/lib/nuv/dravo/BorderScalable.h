// A primitive that draws a stretchable picture, with a key-framed choice
// (by step, true at first) of whether the picture's borders follow the user
// scale or keep their size in device pixels.
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeBool.h"

namespace nuv::dravo {

class BorderScalable : public virtual Primitive {
 public:
  // GUI thread: records an immediate true.
  BorderScalable() : _border_scale(this, &BorderScalable::border_scale_changed) { _border_scale.set(true); }
  ~BorderScalable() override = default;

  TypeBool<BorderScalable> _border_scale;

 private:
  void border_scale_changed() { invalidate_bounds(); }
};

}  // namespace nuv::dravo
