// A bitmap font in its own colours: per strip pixel a palette index and a
// transparency (0 opaque .. 255 invisible): d = d + (c - d)·(255 - t)/256.
// The text's colour is not used.
#pragma once

#include "pengui/FontInterface.h"

namespace pengui {

class MulticolorFont : public FontInterface {
 public:
  // pixels_ptr: size.x * size.y pairs (index, transparency); every index
  // names an entry of palette_ptr (4 bytes each), as the reader checked.
  MulticolorFont(const Point& size, const uint8_t* pixels_ptr, const uint8_t* palette_ptr);

  void draw_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface& buffer, int32_t color) override;

 private:
  const uint8_t* _pixels_ptr;
  const uint8_t* _palette_ptr;
};

}  // namespace pengui
