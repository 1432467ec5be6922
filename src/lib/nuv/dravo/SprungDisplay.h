// One display of a stretchable picture, tinted by a colour, for primitives
// that lay out the record themselves within their own display: a
// destination rectangle in user units, optionally grown by a margin in
// device pixels, with the choice of scaling borders and of hinting the grid
// and its corners. Render thread.
//
//   SprungDisplay thumb(&image);
//   thumb.set_rect(0, y, 12, length);
//   thumb.scale_border = true;
//   thumb.hint = true;
//   thumb.display(gc);
#pragma once

#include "nuv/ulix/Color.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {
class SprungImage;
}

namespace nuv::dravo {

class GraphicContext;

class SprungDisplay {
 public:
  explicit SprungDisplay(const ulix::SprungImage* image) : image(image) {}
  virtual ~SprungDisplay() = default;

  void set_rect(float x, float y, float w, float h) { rect = wexa::Rect(x, y, w, h); }
  // With pixel_margin the rectangle grows by the margin first, for good:
  // each display grows it again.
  void display(GraphicContext& gc);

  const ulix::SprungImage* image;
  wexa::Rect rect;
  // left, top, right, bottom in device pixels.
  wexa::Rect margin;
  ulix::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool scale_border = false;
  bool pixel_margin = false;
  bool hint = false;
  bool hint_corners = false;
};

}  // namespace nuv::dravo
