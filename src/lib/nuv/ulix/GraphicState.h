// One drawing state of a graphic context: opacity, colours, blend mode, the
// two clip rectangles, the origin and the fragment program. Contexts keep
// them on a GraphicStateStack; `save` pushes a copy of the top, `restore`
// pops it. Render thread only.
//
// Invariant kept by the context's operations: `local_clip` is `abs_clip`
// moved by −`origin`.
#pragma once

#include "nuv/ulix/Color.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class GraphicState {
 public:
  GraphicState() = default;
  GraphicState(const GraphicState&) = default;
  GraphicState& operator=(const GraphicState&) = default;
  virtual ~GraphicState() = default;

  float alpha = 1;
  Color stroke_color{1.f, 0.f, 0.f, 0.f};
  Color fill_color{1.f, 0.f, 0.f, 0.f};
  Color clear_color;
  // 0 normal, 1 multiply, 2 screen, 3 copy, 4 add, 5 max, 6 min.
  int blend_mode = 0;
  wexa::Rect local_clip;
  wexa::Rect abs_clip;
  wexa::Point origin;
  int fragment_program = 0;
  float fragment_param[4] = {0, 0, 0, 0};
};

}  // namespace nuv::ulix
