// Draws a one-pixel frame into a rendering buffer, clipped to the buffer: a
// debugging aid for hit boxes.
#pragma once

#include <cstdint>

#include "pengui/Rect.h"

namespace pengui {

class RenderingBufferInterface;

class OutlineRect {
 public:
  // The pixel value is written unchanged (bytes blue, green, red, unused).
  void set_color(uint32_t color) { _color = color; }
  // rect in buffer coordinates: rows y1 and y2 - 1, columns x1 and x2 - 1.
  void draw(RenderingBufferInterface& buffer, const Rect& rect) const;

 private:
  uint32_t _color = 0;
};

}  // namespace pengui
