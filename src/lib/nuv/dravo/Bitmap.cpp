#include "nuv/dravo/Bitmap.h"

#include "nuv/dravo/AutoBlendMode.h"
#include "nuv/dravo/AutoOpacity.h"
#include "nuv/dravo/AutoOrigin.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/wexa/Quad.h"

namespace nuv::dravo {

void Bitmap::bitmap_changed() {
  const ulix::Bitmap& picture = _bitmap.use_bitmap();
  const wexa::Size size(static_cast<float>(picture.get_width()), static_cast<float>(picture.get_height()));
  set_bounds(wexa::Rect(wexa::Point(0, 0), size), wexa::Rect());
  invalidate_bounds();
}

void Bitmap::display(GraphicContext& gc) {
  AutoOrigin origin(*this, gc);
  AutoOpacity opacity(*this, gc);
  AutoBlendMode blend(*this, gc);
  const ulix::Bitmap& picture = _bitmap.use_bitmap();
  // No picture yet: an empty image would draw nothing either.
  if (picture.get_nbr_pixels() == 0) return;
  // The texture is made afresh at each display and freed with the image.
  const ulix::Image image(gc.get(), picture, 0, 0, 1);
  const float w = static_cast<float>(image.get_width());
  const float h = static_cast<float>(image.get_height());
  wexa::Quad dest(wexa::Point(0, 0), wexa::Point(w, 0), wexa::Point(w, h), wexa::Point(0, h));
  gc.apply(dest, false);
  gc.get().draw_image_quad(image, dest, wexa::Quad(image));
}

}  // namespace nuv::dravo
