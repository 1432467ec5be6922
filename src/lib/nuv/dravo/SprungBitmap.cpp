/*
 * Draws a stretchable bitmap over the primitive's size. On each display the bitmap is cut along
 * the current centre rectangle into a sprung image, which goes to the shared nine-cell drawing.
 */
#include "nuv/dravo/SprungBitmap.h"

#include "nuv/dravo/AutoBlendMode.h"
#include "nuv/dravo/AutoOpacity.h"
#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/ulix/directx/SprungImage.h"

namespace nuv::dravo {

void SprungBitmap::display(GraphicContext& gc) {
  AutoOrigin origin(*this, gc);
  AutoOpacity opacity(*this, gc);
  AutoBlendMode blend(*this, gc);
  // The cell textures live for this display only.
  const ulix::SprungImage image(gc.get(), _bitmap.use_bitmap(), _center_rect.get_current(), 0, 0, 1);
  const wexa::Size size = _size.get_current();
  // Border scaling and hinting are read at their current values on every display.
  PrimitiveHelper::display_sprung_image(gc, image, wexa::Rect(wexa::Point(0, 0), size), _border_scale.get_current(),
                                        _hint.get_current());
}

}  // namespace nuv::dravo
