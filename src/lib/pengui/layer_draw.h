// The opacity gate through which controls with an opacity setting draw each
// layer picture: below 1/256 nothing is drawn, from 255/256 on the picture is
// drawn without blending, in between it is blended with that opacity.
//
//   pengui::draw_layer(back_pic, r, buffer, opacity);                 // over the redraw area
//   pengui::draw_layer_at(tip_pic, r.get_x1() - tip.get_x(), r.get_y1() - tip.get_y(), r.get_size(), buffer, opacity);
#pragma once

#include <cstdint>

#include "pengui/Picture.h"

namespace pengui {

inline constexpr float kOpacityInvisible = 1.0f / 256;  // below: nothing drawn
inline constexpr float kOpacityOpaque = 255.0f / 256;   // from here: no blending

// Plain: r is the clip in the control's coordinates.
int32_t draw_layer(Picture& pic, const Rect& r, RenderingBufferInterface& buffer, float opacity);
// At a fractional position, with the size of the redraw area.
int32_t draw_layer_at(Picture& pic, float x, float y, const Point& size, RenderingBufferInterface& buffer,
                      float opacity);
// Rotated by angle (radians) unless it is exactly 0.
int32_t draw_layer_rotated(Picture& pic, float x, float y, const Point& size, float angle,
                           RenderingBufferInterface& buffer, float opacity);

}  // namespace pengui
