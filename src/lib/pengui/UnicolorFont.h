// A one-colour bitmap font: one coverage byte per strip pixel (0 none .. 255
// full), drawn in the text's colour: d = d + (c - d)·a/256 per channel.
#pragma once

#include "pengui/FontInterface.h"

namespace pengui {

class UnicolorFont : public FontInterface {
 public:
  // pixels_ptr: size.x * size.y coverage bytes, read in place.
  UnicolorFont(const Point& size, const uint8_t* pixels_ptr);

  void draw_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface& buffer, int32_t color) override;

 private:
  const uint8_t* _pixels_ptr;
};

}  // namespace pengui
