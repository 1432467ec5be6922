/*
 * Routes one layer picture to its plain, fractional-position or rotated draw by opacity, returning
 * 0 without drawing for a faint or NaN opacity and skipping blending when nearly opaque.
 */
#include "pengui/layer_draw.h"

namespace pengui {

int32_t draw_layer(Picture& pic, const Rect& r, RenderingBufferInterface& buffer, float opacity) {
  // Written as a negated comparison so that a NaN opacity, which fails every comparison, also
  // draws nothing.
  if (!(opacity >= kOpacityInvisible)) return 0;
  if (opacity >= kOpacityOpaque) return pic.draw(r, buffer);
  return pic.draw_opacity(r, buffer, opacity);
}

int32_t draw_layer_at(Picture& pic, float x, float y, const Point& size, RenderingBufferInterface& buffer,
                      float opacity) {
  if (!(opacity >= kOpacityInvisible)) return 0;
  if (opacity >= kOpacityOpaque) return pic.draw_at(x, y, size, buffer);
  return pic.draw_at_opacity(x, y, size, buffer, opacity);
}

int32_t draw_layer_rotated(Picture& pic, float x, float y, const Point& size, float angle,
                           RenderingBufferInterface& buffer, float opacity) {
  // -0.0f also compares equal here, so it takes the unrotated path too.
  if (angle == 0.0f) return draw_layer_at(pic, x, y, size, buffer, opacity);
  if (!(opacity >= kOpacityInvisible)) return 0;
  if (opacity >= kOpacityOpaque) return pic.draw_rotated(x, y, size, angle, buffer);
  return pic.draw_rotated_opacity(x, y, size, angle, buffer, opacity);
}

}  // namespace pengui
