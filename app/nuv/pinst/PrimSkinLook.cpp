/*
 * Gives the button and toggle looks their shared 1000-pixel square bounds and draws a chosen skin
 * picture, one device pixel per picture pixel, at the primitive's origin.
 */
#include "PrimSkinLook.h"

#include "nuv/dravo/AutoOrigin.h"
#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/Primitive.h"
#include "nuv/dravo/PrimitiveHelper.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/directx/Image.h"

namespace nuv::pinst::PrimSkinLook {

void set_fixed_bounds(dravo::Primitive& primitive) {
  // The empty second rectangle means no margin around the bounds.
  primitive.set_bounds(wexa::Rect(0, 0, BOUNDS_SIDE, BOUNDS_SIDE), wexa::Rect());
}

void display(const dravo::Primitive& primitive, dravo::GraphicContext& gc, const ulix::Bitmap* picture) {
  dravo::AutoOrigin origin(primitive, gc);
  // The origin is set before this check, so a null picture returns with nothing drawn.
  if (picture == nullptr) return;
  // Made afresh at each display: its texture goes with it.
  const ulix::Image image(gc.get(), *picture, 0, 0, 1);
  dravo::PrimitiveHelper::display_image(gc, image, wexa::Point(0, 0), false, true);
}

}  // namespace nuv::pinst::PrimSkinLook
