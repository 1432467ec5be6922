// One state of the retained drawing context: the transform from a
// primitive's user units to the device context's units, and the size in user
// units of one device pixel along each user axis, recomputed only when a
// scale has made it stale. Render thread only.
#pragma once

#include "nuv/wexa/AffineTransform.h"

namespace nuv::dravo {

class GraphicState {
 public:
  GraphicState() = default;
  GraphicState(const GraphicState&) = default;
  GraphicState& operator=(const GraphicState&) = default;
  virtual ~GraphicState() = default;

  wexa::AffineTransform transform{false};
  bool scale_dirty = false;
  float scale_x = 1;
  float scale_y = 1;
};

}  // namespace nuv::dravo
