// A bitmap font: one horizontal strip of glyph cells whose last pixel row
// marks the cells (each maximal run of equal marker values is one glyph;
// glyph i draws character code i). Lays out a line of text with alignment
// and clipping and draws each visible glyph through draw_glyph.
//
//   std::unique_ptr<pengui::FontInterface> font(pengui::FontFactory::use_instance().create("FONT_02"));
//   int width = font->get_text_width(block);
//   font->draw_text(area, buffer, block);   // area: the buffer's window in text-area coordinates
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pengui/Point.h"
#include "pengui/Rect.h"

namespace pengui {

class RenderingBufferInterface;
class TextBlock;

class FontInterface {
 public:
  struct Glyph {
    int32_t width;
    int32_t start_x;
  };

  FontInterface(const FontInterface&) = delete;
  FontInterface& operator=(const FontInterface&) = delete;
  virtual ~FontInterface() = default;

  // Draws the strip region cell (strip coordinates) with its top-left corner
  // at buffer pixel dest; clipped to the strip's glyph rows and the buffer.
  virtual void draw_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface& buffer, int32_t color) = 0;

  void draw_text(const Rect& area, RenderingBufferInterface& buffer, TextBlock& block);
  // The widths of the block's glyphs; codes beyond the table count 0.
  int32_t get_text_width(TextBlock& block) const;
  const std::vector<Glyph>& get_glyphs() const { return _glyphs; }
  const Point& get_size() const { return _size; }
  int32_t get_glyph_height() const { return _glyph_height; }

 protected:
  // The glyph table from the marker value of each pixel of the last row.
  FontInterface(const Point& size, const std::function<int(int32_t x)>& marker);

  // cell ∩ glyph rows and dest ∩ buffer; false when nothing is left.
  bool clip_glyph(const Rect& cell, const Point& dest, RenderingBufferInterface& buffer, Rect& src_out,
                  Point& dst_out) const;

 private:
  std::vector<Glyph> _glyphs;
  Point _size;
  int32_t _glyph_height;
};

}  // namespace pengui
