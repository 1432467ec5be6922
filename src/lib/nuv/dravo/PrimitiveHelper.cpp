/*
 * Maps user-unit geometry through the graphic context's transform into device quads and hands them
 * to the device's image, fill and text calls. A save, translate, apply and restore sequence maps a
 * user point without changing the caller's transform. A round flag snaps mapped corners to whole
 * device pixels. Text goes straight to the device only under a translation; otherwise it goes
 * through a picture that is then turned. Segments carry a phase so a patterned line continues from
 * one segment to the next.
 */
#include "nuv/dravo/PrimitiveHelper.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "nuv/dravo/GraphicContext.h"
#include "nuv/dravo/private/SprungGrid.h"
#include "nuv/ulix/AreaString.h"
#include "nuv/ulix/AutoContextState.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/LabelString.h"
#include "nuv/ulix/directx/Cache.h"
#include "nuv/ulix/directx/Image.h"

namespace nuv::dravo {

namespace {

// The uncoloured form (color null) draws with the state's opacity only.
void draw(GraphicContext& gc, const ulix::Image& image, const wexa::Quad& dest, const wexa::Quad& source,
          const ulix::Color* color) {
  if (color)
    gc.get().draw_image_quad_color(image, dest, source, *color);
  else
    gc.get().draw_image_quad(image, dest, source);
}

// The rectangle (0, 0, size) placed at `origin` in user units, mapped.
wexa::Quad map_rect_at(GraphicContext& gc, const wexa::Point& origin, const wexa::Size& size, bool round) {
  gc.save();
  gc.translate(origin.x, origin.y);
  // Translating first and mapping a rectangle at (0, 0) places it at the origin, without changing
  // the caller's transform.
  wexa::Quad quad(wexa::Rect(wexa::Point(0, 0), size));
  gc.apply(quad, round);
  gc.restore();
  return quad;
}

// Where the user point lands on the device, on a whole pixel.
wexa::Point device_point(GraphicContext& gc, const wexa::Point& p) {
  gc.save();
  gc.translate(p.x, p.y);
  wexa::Point d(0, 0);
  gc.apply(d, true);
  gc.restore();
  return d;
}

wexa::Quad corners(wexa::Point p0, wexa::Point p1, wexa::Point p2, wexa::Point p3, bool round) {
  // Each corner rounds on its own, so a turned quad may not keep its exact shape.
  if (round) {
    p0.round();
    p1.round();
    p2.round();
    p3.round();
  }
  return wexa::Quad(p0, p1, p2, p3);
}

// The area's top-left corner on the device, on a whole pixel.
wexa::Point area_corner(GraphicContext& gc, ulix::AreaString& area, const wexa::Point& point) {
  const wexa::Rect& box = area.get_bounding_box();
  // The box's offset is added in user units before mapping.
  return device_point(gc, point + wexa::Size(box.x, box.y));
}

// The picture's corners on the device.
wexa::Quad image_corners(GraphicContext& gc, const ulix::Image& image, const wexa::Point& position, bool scaled,
                         bool round) {
  const float w = static_cast<float>(image.get_width());
  const float h = static_cast<float>(image.get_height());
  // Scaled: the picture's pixel size is taken as user units, so it grows with the transform.
  if (scaled) return map_rect_at(gc, position, wexa::Size(w, h), round);
  wexa::Point origin = position;
  gc.apply(origin, false);
  // The user axes as unit vectors of the device: the picture turns with
  // them but keeps its own pixel size.
  wexa::Size ux(1, 0);
  wexa::Size uy(0, 1);
  gc.apply_vector(ux, false);
  gc.apply_vector(uy, false);
  // Example: under a uniform scale of 2, ux maps to (2, 0), and inverse_length of its squared
  // length 4 brings it back to about (1, 0).
  ux *= PrimitiveHelper::inverse_length(ux);
  uy *= PrimitiveHelper::inverse_length(uy);
  return corners(origin, origin + ux * w, origin + ux * w + uy * h, origin + uy * h, round);
}

void image_point(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color, const wexa::Point& point,
                 bool round) {
  const float h = static_cast<float>(image.get_height());
  wexa::Point corner = point;
  gc.apply(corner, false);
  // The h by h square is centred on the mapped point, in device pixels whatever the scale.
  // Example: h = 5 moves the corner back by 2, so the point falls on the square's middle pixel.
  corner -= wexa::Size((h - 1) / 2, (h - 1) / 2);
  if (round) corner.round();
  gc.get().draw_image_quad_color(image, wexa::Quad(wexa::Rect(corner, wexa::Size(h, h))), wexa::Quad(image), color);
}

void image_segment(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color, const wexa::Point& a,
                   const wexa::Point& b, float& phase, bool round) {
  const float w = static_cast<float>(image.get_width());
  const float h = static_cast<float>(image.get_height());
  // Zero width would divide by zero below. Equal endpoints, in user or device units, draw nothing
  // and leave the phase as it was.
  if (a == b || w <= 0) return;
  wexa::Point pa = a;
  wexa::Point pb = b;
  gc.apply(pa, false);
  gc.apply(pb, false);
  if (pa == pb) return;
  const wexa::Size d = pb - pa;
  const float len = PrimitiveHelper::length(d);
  const wexa::Size n(d.h / len, -d.w / len);
  // The band spans h pixels across the line, from near_side on the normal's side to far_side.
  // Example: h = 3 gives sides 1 and -2.
  const float near_side = (h - 1) / 2;
  const float far_side = near_side - h;
  const wexa::Quad dest = corners(pa + n * near_side, pb + n * near_side, pb + n * far_side, pa + n * far_side, round);
  const float u = image.get_u();
  const float v = image.get_v();
  // The phase counts image widths along the line, and u gives one width in texture units. Example:
  // with w = 8, a 20-pixel segment starting at phase 0 reads texture from 0 to 2.5 u and leaves
  // phase 2.5 for the next segment.
  const float t0 = phase * u;
  phase += len / w;
  const float t1 = phase * u;
  const wexa::Quad source(wexa::Point(t0, 0), wexa::Point(t1, 0), wexa::Point(t1, v), wexa::Point(t0, v));
  gc.get().draw_image_quad_color(image, dest, source, color);
}

// The colour of the overloads that take none, since points and segments are drawn only through the
// coloured image call.
const ulix::Color WHITE(1.f, 1.f, 1.f, 1.f);

}  // namespace

void PrimitiveHelper::fill_rect(GraphicContext& gc, const wexa::Rect& rect, const ulix::Color& color) {
  wexa::Quad quad(rect);
  gc.apply(quad, false);
  ulix::AutoContextState state(gc.get());
  gc.get().set_fill_color(color);
  gc.get().fill_quad(quad);
}

void PrimitiveHelper::display_image(GraphicContext& gc, const ulix::Image& image, const wexa::Point& position,
                                    bool scaled, bool round) {
  draw(gc, image, image_corners(gc, image, position, scaled, round), wexa::Quad(image), nullptr);
}

void PrimitiveHelper::display_image_color(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                          const wexa::Point& position, bool scaled, bool round) {
  draw(gc, image, image_corners(gc, image, position, scaled, round), wexa::Quad(image), &color);
}

void PrimitiveHelper::display_image_rect(GraphicContext& gc, const ulix::Image& image, const wexa::Rect& rect,
                                         bool round) {
  draw(gc, image, map_rect_at(gc, rect.get_origin(), rect.get_size(), round), wexa::Quad(image), nullptr);
}

void PrimitiveHelper::display_image_rect_color(GraphicContext& gc, const ulix::Image& image,
                                               const ulix::Color& color, const wexa::Rect& rect, bool round) {
  draw(gc, image, map_rect_at(gc, rect.get_origin(), rect.get_size(), round), wexa::Quad(image), &color);
}

void PrimitiveHelper::display_image_part(GraphicContext& gc, const ulix::Image& image, const wexa::Rect& dest,
                                         const wexa::Rect& source, bool round) {
  const float u = image.get_u();
  const float v = image.get_v();
  // The source is given in fractions of the image, scaled by u and v into texture units as in the
  // segment code. Example: (0.5, 0, 0.5, 1) takes the right half.
  const wexa::Quad texture(wexa::Rect(source.x * u, source.y * v, source.w * u, source.h * v));
  draw(gc, image, map_rect_at(gc, dest.get_origin(), dest.get_size(), round), texture, nullptr);
}

void PrimitiveHelper::display_image_quad(GraphicContext& gc, const ulix::Image& image, const wexa::Quad& quad) {
  wexa::Quad dest = quad;
  // Mapped without rounding: the corners land exactly where the transform puts them.
  gc.apply(dest, false);
  draw(gc, image, dest, wexa::Quad(image), nullptr);
}

void PrimitiveHelper::display_image_point(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                          const wexa::Point& point, bool round) {
  image_point(gc, image, color, point, round);
}

void PrimitiveHelper::display_image_point(GraphicContext& gc, const ulix::Image& image, const wexa::Point& point,
                                          bool round) {
  image_point(gc, image, WHITE, point, round);
}

void PrimitiveHelper::display_image_segment(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                            const wexa::Point& a, const wexa::Point& b, float& phase, bool round) {
  image_segment(gc, image, color, a, b, phase, round);
}

void PrimitiveHelper::display_image_segment(GraphicContext& gc, const ulix::Image& image, const wexa::Point& a,
                                            const wexa::Point& b, float& phase, bool round) {
  image_segment(gc, image, WHITE, a, b, phase, round);
}

void PrimitiveHelper::display_label(GraphicContext& gc, ulix::LabelString& label, const wexa::Point& position,
                                    float align) {
  const wexa::Rect box = label.get_bounding_box();
  float sx = 1;
  float sy = 1;
  // The scale turns the box, measured in device pixels, into user units. Example: align 0.5 with a
  // box 41 pixels wide shifts left by floor(20.5) = 20 pixels, keeping whole pixels.
  gc.get_scale(sx, sy);
  // The label's top-left corner, shifted by whole pixels for the alignment.
  const wexa::Point corner =
      position + wexa::Size(box.x * sx, box.y * sy) - wexa::Size(std::floor(align * box.w) * sx, 0);
  ulix::GraphicContextInterface& device = gc.get();
  // Under a translation only, glyphs go straight to the device at a whole-pixel point.
  if (gc.get_transform().is_translation_only()) {
    const wexa::Point d = device_point(gc, corner - wexa::Size(box.x, box.y));
    ulix::AutoContextState state(device);
    device.translate(d.x, d.y);
    label.draw(device);
    return;
  }
  // Glyphs are drawn upright on whole pixels only: under a rotation the
  // label is drawn once into a picture of its box, which is then turned.
  ulix::Cache cache(device, 0, 0, 1);
  cache.resize(box.get_size());
  {
    ulix::AutoContextState state(cache);
    cache.clip(cache.get_dirty_rect());
    cache.clear();
    // Moves the box's top-left corner to the cache's origin, so the whole box fits the box-sized
    // picture.
    cache.translate(-box.x, -box.y);
    label.draw(cache);
  }
  cache.validate();
  // Unscaled and rounded: the picture keeps its pixel size, turns with the user axes and starts on
  // a whole pixel.
  display_image(gc, cache.get_image(), corner, false, true);
}

bool PrimitiveHelper::display_area(GraphicContext& gc, ulix::AreaString& area, const wexa::Point& point) {
  const wexa::Point d = area_corner(gc, area, point);
  ulix::GraphicContextInterface& device = gc.get();
  ulix::AutoContextState state(device);
  device.translate(d.x, d.y);
  return area.draw(device);
}

bool PrimitiveHelper::display_area_text(GraphicContext& gc, ulix::AreaString& area, const wexa::Point& point,
                                        int selection_start, int selection_end, const ulix::Color& caret,
                                        const ulix::Color& selection) {
  const wexa::Point d = area_corner(gc, area, point);
  ulix::GraphicContextInterface& device = gc.get();
  ulix::AutoContextState state(device);
  device.translate(d.x, d.y);
  // Selection first and caret last, so the text covers the selection and the caret covers the
  // text.
  area.draw_selection(device, selection_start, selection_end, selection);
  const bool overflow = area.draw(device);
  area.draw_caret(device, selection_start, selection_end, caret);
  return overflow;
}

void PrimitiveHelper::display_sprung_image(GraphicContext& gc, const ulix::SprungImage& image, const wexa::Rect& rect,
                                           bool scale_border, bool hint) {
  // Both overloads pass SprungGrid the sides flag; this one passes no colour.
  SprungGrid::draw(gc, image, nullptr, rect, scale_border, hint, SprungGrid::Corners_SIDES);
}

void PrimitiveHelper::display_sprung_image(GraphicContext& gc, const ulix::SprungImage& image, const ulix::Color& color,
                                           const wexa::Rect& rect, bool scale_border, bool hint) {
  SprungGrid::draw(gc, image, &color, rect, scale_border, hint, SprungGrid::Corners_SIDES);
}

float PrimitiveHelper::inverse_length(float v) {
  // Takes a squared length. An input of exactly 1 returns 1, so a unit vector stays exact. Any
  // other value gets an integer estimate from its bits, refined by one Newton step, so the result
  // is an approximation.
  if (v == 1.0f) return 1.0f;
  const int32_t i = 0x5F375A86 - (std::bit_cast<int32_t>(v) >> 1);
  const float y = std::bit_cast<float>(i);
  return y * (1.5f - 0.5f * v * y * y);
}

float PrimitiveHelper::inverse_length(const wexa::Size& v) { return inverse_length(v.w * v.w + v.h * v.h); }

// Exact square root, used where the segment's normal is divided by it.
float PrimitiveHelper::length(const wexa::Size& v) { return std::sqrt(v.w * v.w + v.h * v.h); }

}  // namespace nuv::dravo
