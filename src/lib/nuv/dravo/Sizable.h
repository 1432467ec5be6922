// A primitive with a key-framed size: by default its bounds are
// (0, 0, width, height), made positive, without margin. A primitive that
// draws more or less than its size overrides size_changed.
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeSize.h"

namespace nuv::dravo {

class Sizable : public virtual Primitive {
 public:
  Sizable() : _size(this, &Sizable::size_changed) {}
  ~Sizable() override = default;

  // Render thread: the change notice of the size.
  virtual void size_changed();

  TypeSize<Sizable> _size;
};

}  // namespace nuv::dravo
