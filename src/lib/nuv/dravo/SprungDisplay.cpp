/*
 * Draws one tinted stretchable picture, widening the rectangle by the margin first when asked.
 */
#include "nuv/dravo/SprungDisplay.h"

#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/private/SprungGrid.h"

namespace nuv::dravo {

void SprungDisplay::display(GraphicContext& gc) {
  if (pixel_margin) {
    float kx = 1;
    float ky = 1;
    gc.get_scale(kx, ky);
    // The margin is multiplied by the scale: with kx 2, margin.x 3 and margin.w 1, x moves left by
    // 6 and w grows by 8.
    rect.x -= kx * margin.x;
    rect.y -= ky * margin.y;
    rect.w += kx * (margin.x + margin.w);
    rect.h += ky * (margin.y + margin.h);
  }
  if (image == nullptr) return;
  const SprungGrid::Corners corners = hint_corners ? SprungGrid::Corners_MAPPED : SprungGrid::Corners_ROUNDED_SIDES;
  SprungGrid::draw(gc, *image, &color, rect, scale_border, hint, corners);
}

}  // namespace nuv::dravo
