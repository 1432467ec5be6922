// A retained rectangle of the primitive's size filled with its colour
// (transparent until set), with its opacity and blend mode. Bounds: the
// size.
//
//   auto* back = new RectFilled;                          // GUI thread
//   back->_size = wexa::Size(640, 480);
//   back->_color = ulix::Color(1.f, 0.2f, 0.2f, 0.2f);
#pragma once

#include "nuv/dravo/BlendModable.h"
#include "nuv/dravo/Colorizable.h"
#include "nuv/dravo/Opacifiable.h"
#include "nuv/dravo/Sizable.h"

namespace nuv::dravo {

class RectFilled : public Opacifiable, public BlendModable, public Colorizable, public Sizable {
 public:
  RectFilled() = default;
  ~RectFilled() override = default;

  // Render thread.
  void display(GraphicContext& gc) override;
};

}  // namespace nuv::dravo
