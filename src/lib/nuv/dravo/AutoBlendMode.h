// Drawing code's scope for a primitive's blend mode; the context is in the
// normal mode after it. Opened after AutoOpacity. Render thread.
#pragma once

#include "nuv/dravo/BlendModable.h"
#include "nuv/dravo/GraphicContext.h"

namespace nuv::dravo {

class AutoBlendMode {
 public:
  AutoBlendMode(const BlendModable& primitive, GraphicContext& gc) : _primitive(primitive), _gc(gc) {
    _primitive.apply_blend_mode(_gc.get());
  }
  AutoBlendMode(const AutoBlendMode&) = delete;
  AutoBlendMode& operator=(const AutoBlendMode&) = delete;
  ~AutoBlendMode() { _primitive.restore_blend_mode(_gc.get()); }

 private:
  const BlendModable& _primitive;
  GraphicContext& _gc;
};

}  // namespace nuv::dravo
