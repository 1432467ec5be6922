// Drawing shared by the retained primitives, on the render thread: pictures
// at their own pixel size or following the user scale, stretched, in parts,
// on a point or along a line; filled rectangles; one-line labels and text
// areas. Each maps its geometry through the retained context's transform and
// draws on the wrapped device context.
//
//   PrimitiveHelper::display_image(gc, image, wexa::Point(4, 4), false, true);
//   PrimitiveHelper::display_label(gc, label, wexa::Point(50, 10), 0.5f);  // centred on x = 50
//
// Text keeps its pixel size whatever the user scale and starts on a whole
// pixel; under a rotation a label goes through an off-screen cache.
#pragma once

#include "nuv/ulix/Color.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Quad.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {
class AreaString;
class Image;
class LabelString;
class SprungImage;
}  // namespace nuv::ulix

namespace nuv::dravo {

class GraphicContext;

class PrimitiveHelper {
 public:
  virtual ~PrimitiveHelper() = default;

  static void fill_rect(GraphicContext& gc, const wexa::Rect& rect, const ulix::Color& color);

  // scaled: the picture follows the user scale; otherwise it keeps its own
  // pixel size and follows only the rotation.
  static void display_image(GraphicContext& gc, const ulix::Image& image, const wexa::Point& position, bool scaled,
                            bool round);
  static void display_image_color(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                  const wexa::Point& position, bool scaled, bool round);
  // Stretched to the rectangle.
  static void display_image_rect(GraphicContext& gc, const ulix::Image& image, const wexa::Rect& rect, bool round);
  static void display_image_rect_color(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                       const wexa::Rect& rect, bool round);
  // `source` in fractions of the picture, 0 to 1.
  static void display_image_part(GraphicContext& gc, const ulix::Image& image, const wexa::Rect& dest,
                                 const wexa::Rect& source, bool round);
  static void display_image_quad(GraphicContext& gc, const ulix::Image& image, const wexa::Quad& quad);
  // A square of the picture's height centred on the point, at its own pixel
  // size.
  static void display_image_point(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                  const wexa::Point& point, bool round);
  static void display_image_point(GraphicContext& gc, const ulix::Image& image, const wexa::Point& point,
                                  bool round);
  // The picture as a band of its height along a to b, its pattern continued
  // from `phase`, which moves on by the segment's length in picture widths.
  static void display_image_segment(GraphicContext& gc, const ulix::Image& image, const ulix::Color& color,
                                    const wexa::Point& a, const wexa::Point& b, float& phase, bool round);
  static void display_image_segment(GraphicContext& gc, const ulix::Image& image, const wexa::Point& a,
                                    const wexa::Point& b, float& phase, bool round);

  // The nine cells of a stretchable picture over the rectangle. With
  // scale_border its borders follow the transform, otherwise they keep their
  // size in device pixels; hint puts the grid on whole pixels. A rectangle
  // narrower than both borders makes the cells overlap.
  static void display_sprung_image(GraphicContext& gc, const ulix::SprungImage& image, const wexa::Rect& rect,
                                   bool scale_border, bool hint);
  static void display_sprung_image(GraphicContext& gc, const ulix::SprungImage& image, const ulix::Color& color,
                                   const wexa::Rect& rect, bool scale_border, bool hint);

  // align: 0 the label starts at the position, 0.5 centred on it, 1 ends
  // there (shifted by whole pixels).
  static void display_label(GraphicContext& gc, ulix::LabelString& label, const wexa::Point& position, float align);
  // Both answer whether the text overflows its area.
  static bool display_area(GraphicContext& gc, ulix::AreaString& area, const wexa::Point& point);
  static bool display_area_text(GraphicContext& gc, ulix::AreaString& area, const wexa::Point& point,
                                int selection_start, int selection_end, const ulix::Color& caret,
                                const ulix::Color& selection);

  // 1/sqrt(v) by one Newton step from a bit-pattern guess; exactly 1 for 1.
  static float inverse_length(float v);
  // Of the vector (w, h).
  static float inverse_length(const wexa::Size& v);
  static float length(const wexa::Size& v);
};

}  // namespace nuv::dravo
