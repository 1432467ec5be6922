// A primitive with a key-framed blend mode (by step, normal at first). The
// modes it knows are normal, multiply and screen; any other value leaves the
// context's mode as it finds it.
//
//   sprite->_blend_mode = BlendMode_MULTIPLY;       // GUI thread
//   AutoBlendMode blend(*this, gc);                 // in display
#pragma once

#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/TypeEnum.h"

namespace nuv::ulix {
class GraphicContextInterface;
}

namespace nuv::dravo {

enum BlendMode : int { BlendMode_NORMAL = 0, BlendMode_MULTIPLY = 1, BlendMode_SCREEN = 2 };

class BlendModable : public virtual Primitive {
 public:
  // GUI thread: records an immediate normal mode.
  BlendModable();
  ~BlendModable() override = default;

  // Render thread: the two steps of AutoBlendMode; the second sets the
  // normal mode again after any mode but normal.
  void apply_blend_mode(ulix::GraphicContextInterface& gc) const;
  void restore_blend_mode(ulix::GraphicContextInterface& gc) const;

  TypeEnum<BlendModable, BlendMode, BlendMode_NORMAL> _blend_mode;

 private:
  void blend_mode_changed() { invalidate_bounds(); }
};

}  // namespace nuv::dravo
