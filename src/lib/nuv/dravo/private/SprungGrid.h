// The nine-cell drawing of a stretchable picture over a destination
// rectangle, shared by PrimitiveHelper::display_sprung_image and
// SprungDisplay. Render thread.
#pragma once

#include "nuv/ulix/Color.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {
class SprungImage;
}

namespace nuv::dravo {

class GraphicContext;

struct SprungGrid {
  // How hinting places the four outer corners when the borders keep their
  // device size.
  enum Corners {
    // The first corner mapped, the others one mapped side away; with hint
    // each of the four rounded.
    Corners_SIDES = 0,
    // Each corner mapped on a whole pixel; the unit vectors rounded.
    Corners_MAPPED = 1,
    // The first corner and both sides rounded; the unit vectors rounded.
    Corners_ROUNDED_SIDES = 2,
  };

  // Draws the nine cells of `image` over `rect` (user units), each with
  // draw_image_quad, or draw_image_quad_color when `color` is given.
  // Nothing for an empty rectangle.
  static void draw(GraphicContext& gc, const ulix::SprungImage& image, const ulix::Color* color,
                   const wexa::Rect& rect, bool scale_border, bool hint, Corners corners);
};

}  // namespace nuv::dravo
