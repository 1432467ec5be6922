/*
 * Draws a frame by filling at most two clipped rows and two clipped columns of the buffer's pixel
 * array in place.
 */
#include "pengui/OutlineRect.h"

#include <algorithm>

#include "pengui/RenderingBufferInterface.h"

namespace pengui {

void OutlineRect::draw(RenderingBufferInterface& buffer, const Rect& rect) const {
  const int32_t bw = buffer.get_size().get_x();
  const int32_t bh = buffer.get_size().get_y();
  uint32_t* pix_ptr = buffer.use_pixels();
  // Nothing is drawn without a pixel pointer or when the buffer has no area.
  if (!pix_ptr || bw <= 0 || bh <= 0) return;
  // 64-bit edges: x2 - 1 of the most negative rectangle must not wrap.
  const int64_t x1 = rect.get_x1(), y1 = rect.get_y1();
  const int64_t x2 = int64_t(rect.get_x2()) - 1, y2 = int64_t(rect.get_y2()) - 1;
  // The clamped spans bound every row and column, so no write leaves the buffer; a frame wholly
  // outside leaves a span empty or its lines skipped.
  const int64_t cx1 = std::max<int64_t>(x1, 0), cx2 = std::min<int64_t>(x2, bw - 1);
  const int64_t cy1 = std::max<int64_t>(y1, 0), cy2 = std::min<int64_t>(y2, bh - 1);
  // For rect (2, 3, 6, 5) in a 10 by 10 buffer, rows 3 and 4 get x 2..5 and columns 2 and 5 get y
  // 3..4.
  auto row = [&](int64_t y) {
    if (y < 0 || y >= bh) return;
    for (int64_t x = cx1; x <= cx2; ++x) pix_ptr[y * bw + x] = _color;
  };
  auto col = [&](int64_t x) {
    if (x < 0 || x >= bw) return;
    for (int64_t y = cy1; y <= cy2; ++y) pix_ptr[y * bw + x] = _color;
  };
  // Corners are written by both a row and a column; at height 1 both rows are the same.
  row(y1);
  row(y2);
  col(x1);
  col(x2);
}

}  // namespace pengui
