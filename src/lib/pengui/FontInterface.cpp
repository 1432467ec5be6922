/*
 * Builds the glyph table once from the strip's marker row, then lays out text by walking a pen
 * across the block in buffer pixels. A glyph that fits inside the visible columns is drawn whole;
 * otherwise it is cut on either side. clip_glyph gives subclasses a second clip, against the strip
 * rows and the buffer.
 */
#include "pengui/FontInterface.h"

#include <algorithm>

#include "pengui/RenderingBufferInterface.h"
#include "pengui/TextBlock.h"

namespace pengui {

// The last row holds the markers, so glyphs are one row shorter than the strip.
FontInterface::FontInterface(const Point& size, const std::function<int(int32_t x)>& marker)
    : _size(size), _glyph_height(std::max(size.get_y() - 1, 0)) {
  // A strip without a marker row has no glyphs.
  if (size.get_x() < 1 || size.get_y() < 1) return;
  Glyph cell{0, 0};
  int value = marker(0);
  // Example: markers 0,0,1,1,1,0 give glyphs of width 2 at 0, width 3 at 2 and width 1 at 5.
  for (int32_t x = 0; x < size.get_x(); ++x) {
    const int v = marker(x);
    if (v != value) {
      _glyphs.push_back(cell);
      cell = Glyph{0, x};
      value = v;
    }
    ++cell.width;
  }
  _glyphs.push_back(cell);
}

int32_t FontInterface::get_text_width(TextBlock& block) const {
  int32_t total = 0;
  for (char ch : block.use_glyphs()) {
    // Read as unsigned char, so codes 128 to 255 index the table instead of going negative.
    const size_t code = static_cast<unsigned char>(ch);
    if (code < _glyphs.size()) total += _glyphs[code].width;
  }
  return total;
}

void FontInterface::draw_text(const Rect& area, RenderingBufferInterface& buffer, TextBlock& block) {
  // left and top are where the visible text starts in the buffer; vw and vh are its visible size.
  const int64_t W = block.use_size().get_x();
  const int64_t left = std::max<int64_t>(-int64_t(area.get_x1()), 0);
  const int64_t vw = std::min<int64_t>(W, area.get_x2()) - std::max<int64_t>(area.get_x1(), 0);
  const int64_t H = std::min<int64_t>(_glyph_height, block.use_size().get_y());
  const int64_t top = std::max<int64_t>(-int64_t(area.get_y1()), 0);
  const int64_t first_row = std::max<int64_t>(area.get_y1(), 0);
  const int64_t vh = std::min<int64_t>(H, area.get_y2()) - first_row;
  if (vw < 1 || vh < 1) return;

  int64_t offset = 0;
  if (block.get_alignment() != 0) {
    // Example: in a block 100 wide, 40 pixels of text start at 60 when right-aligned and at 30
    // when centred (alignment 1).
    offset = W - get_text_width(block);
    if (block.get_alignment() == 1) offset /= 2;
  }
  int64_t pen = offset - area.get_x1();
  const int32_t color = block.get_color();
  for (char ch : block.use_glyphs()) {
    const size_t code = static_cast<unsigned char>(ch);
    if (code >= _glyphs.size()) continue;
    const Glyph& g = _glyphs[code];
    if (pen >= left && pen + g.width <= left + vw) {
      draw_glyph(Rect(g.start_x, int32_t(first_row), g.start_x + g.width, int32_t(first_row + vh)),
                 Point(int32_t(pen), int32_t(top)), buffer, color);
    } else {
      const int64_t cl = std::max<int64_t>(left - pen, 0);
      // cl and cr are the columns cut on the left and right. With left 0, vw 50, pen 45 and width
      // 8, cr is 3, so 5 columns are drawn.
      const int64_t cr = std::max<int64_t>(pen + g.width - left - vw, 0);
      if (cl + cr < g.width)
        draw_glyph(Rect(int32_t(g.start_x + cl), int32_t(first_row), int32_t(g.start_x + g.width - cr),
                        int32_t(first_row + vh)),
                   Point(int32_t(pen + cl), int32_t(top)), buffer, color);
    }
    pen += g.width;
  }
}

bool FontInterface::clip_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface& buffer, Rect& src_out,
                               Point& dst_out) const {
  if (!buffer.use_pixels()) return false;
  const int64_t bw = buffer.get_size().get_x(), bh = buffer.get_size().get_y();
  int64_t sx1 = cell.get_x1(), sy1 = cell.get_y1(), sx2 = cell.get_x2(), sy2 = cell.get_y2();
  int64_t dx = dest.get_x(), dy = dest.get_y();
  // Inside the strip's glyph rows.
  if (sx1 < 0) dx -= sx1, sx1 = 0;
  if (sy1 < 0) dy -= sy1, sy1 = 0;
  sx2 = std::min<int64_t>(sx2, _size.get_x());
  sy2 = std::min<int64_t>(sy2, _glyph_height);
  // Inside the buffer.
  if (dx < 0) sx1 -= dx, dx = 0;
  if (dy < 0) sy1 -= dy, dy = 0;
  sx2 = std::min(sx2, sx1 + (bw - dx));
  sy2 = std::min(sy2, sy1 + (bh - dy));
  if (sx2 <= sx1 || sy2 <= sy1) return false;
  src_out = Rect(int32_t(sx1), int32_t(sy1), int32_t(sx2), int32_t(sy2));
  dst_out = Point(int32_t(dx), int32_t(dy));
  return true;
}

}  // namespace pengui
