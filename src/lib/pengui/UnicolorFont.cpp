/*
 * Draws one glyph by blending the text colour into the rendering buffer, weighted by the strip's
 * coverage bytes, after clip_glyph has cut the source cell and the destination to the buffer.
 */
#include "pengui/UnicolorFont.h"

#include "pengui/RenderingBufferInterface.h"

namespace pengui {

// The base is given a reader of the strip's bottom row: the byte at column x of row size.y - 1.
UnicolorFont::UnicolorFont(const Point& size, const uint8_t* pixels_ptr)
    : FontInterface(size, [&](int32_t x) { return int(pixels_ptr[size_t(size.get_y() - 1) * size.get_x() + x]); }),
      _pixels_ptr(pixels_ptr) {}

void UnicolorFont::draw_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface& buffer, int32_t color) {
  Rect src;
  Point dst;
  if (!clip_glyph(cell, dest, buffer, src, dst)) return;
  const int c[3] = {color & 255, (color >> 8) & 255, (color >> 16) & 255};
  const int64_t bw = buffer.get_size().get_x(), sw = get_size().get_x();
  uint32_t* pix_ptr = buffer.use_pixels();
  for (int32_t j = 0; j < src.get_height(); ++j) {
    const uint8_t* s_ptr = _pixels_ptr + (src.get_y1() + j) * sw + src.get_x1();
    uint32_t* d_ptr = pix_ptr + (dst.get_y() + j) * bw + dst.get_x();
    for (int32_t i = 0; i < src.get_width(); ++i) {
      const int a = s_ptr[i];
      uint32_t d = d_ptr[i];
      for (int n = 0; n < 3; ++n) {
        const int dc = int((d >> (8 * n)) & 255);
        // Channel value 0, colour 255, coverage 128: 0 + (255 * 128 >> 8) = 127.
        const int v = dc + (((c[n] - dc) * a) >> 8);
        // Only this channel's byte is replaced; the pixel's top byte is kept as it was.
        d = (d & ~(255u << (8 * n))) | (uint32_t(v & 255) << (8 * n));
      }
      d_ptr[i] = d;
    }
  }
}

}  // namespace pengui
