/*
 * Fills a rectangle of the primitive's current size, from its local origin, with its current
 * colour, while the origin, opacity and blend-mode guards are in scope.
 */
#include "nuv/dravo/RectFilled.h"

#include "nuv/dravo/AutoBlendMode.h"
#include "nuv/dravo/AutoOpacity.h"
#include "nuv/dravo/AutoOrigin.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/wexa/Quad.h"

namespace nuv::dravo {

void RectFilled::display(GraphicContext& gc) {
  AutoOrigin origin(*this, gc);
  AutoOpacity opacity(*this, gc);
  AutoBlendMode blend(*this, gc);
  const wexa::Size size = _size.get_current();
  // The corners go round the rectangle, so a size of 640×480 gives (0,0), (640,0), (640,480),
  // (0,480).
  wexa::Quad quad(wexa::Point(0, 0), wexa::Point(size.w, 0), wexa::Point(size.w, size.h), wexa::Point(0, size.h));
  gc.apply(quad, false);
  gc.get().set_fill_color(_color.get_current());
  gc.get().fill_quad(quad);
}

}  // namespace nuv::dravo
