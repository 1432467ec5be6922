// Drawing code's scope for a primitive's own coordinates: moves the
// context's translation to the primitive's position in force and puts the
// old translation back at the scope's end. Render thread only.
//
//   void Dot::display(GraphicContext& gc) {
//     AutoOrigin origin(*this, gc);
//     ...  // draw around (0, 0)
//   }
#pragma once

#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/Primitive.h"

namespace nuv::dravo {

class AutoOrigin {
 public:
  AutoOrigin(const Primitive& primitive, GraphicContext& gc) : _gc(gc) {
    const wexa::Point p = primitive._position.get_current();
    _gc.save_and_translate(_tx, _ty, p.x, p.y);
  }
  AutoOrigin(const AutoOrigin&) = delete;
  AutoOrigin& operator=(const AutoOrigin&) = delete;
  ~AutoOrigin() { _gc.set_translation(_tx, _ty); }

 private:
  GraphicContext& _gc;
  float _tx = 0;
  float _ty = 0;
};

}  // namespace nuv::dravo
