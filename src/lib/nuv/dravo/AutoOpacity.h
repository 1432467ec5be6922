// Drawing code's scope for a primitive's opacity: the context draws with the
// opacity in force, and with alpha 1 after the scope, whatever it was
// before. Opened after AutoOrigin and before AutoBlendMode. Render thread.
#pragma once

#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/Opacifiable.h"

namespace nuv::dravo {

class AutoOpacity {
 public:
  AutoOpacity(const Opacifiable& primitive, GraphicContext& gc) : _primitive(primitive), _gc(gc) {
    _primitive.apply_opacity(_gc.get());
  }
  AutoOpacity(const AutoOpacity&) = delete;
  AutoOpacity& operator=(const AutoOpacity&) = delete;
  ~AutoOpacity() { _primitive.restore_opacity(_gc.get()); }

 private:
  const Opacifiable& _primitive;
  GraphicContext& _gc;
};

}  // namespace nuv::dravo
