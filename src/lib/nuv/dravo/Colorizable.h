// A primitive with a key-framed colour (four linear channels a, r, g, b,
// all 0 at first: transparent until set). The drawing primitive reads the
// colour in force.
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeColor.h"

namespace nuv::dravo {

class Colorizable : public virtual Primitive {
 public:
  Colorizable() : _color(this, &Colorizable::color_changed) {}
  ~Colorizable() override = default;

  // Render thread: the change notice of each channel.
  virtual void color_changed() { invalidate_bounds(); }

  TypeColor<Colorizable> _color;
};

}  // namespace nuv::dravo
