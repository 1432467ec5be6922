// One line of text as the fonts draw it: the area's size (for alignment and
// clipping), the alignment (0 left, 1 centred, 2 right), the colour 0xRRGGBB
// of one-colour fonts, the text, and the glyph string made from it (each
// byte is the glyph of its own code, 0 to 255).
//
//   pengui::TextBlock block;
//   block.set_size(pengui::Point(100, 12));
//   block.set_alignment(2);
//   block.set_text("-3.5 dB");
//   font.draw_text(pengui::Rect::offset_back(tile_area, box_pos), buffer, block);
#pragma once

#include <string>

#include "pengui/Point.h"

namespace pengui {

class TextBlock {
 public:
  TextBlock() { _text.reserve(128); }

  void set_size(const Point& size) { _size = size; }
  const Point& use_size() const { return _size; }
  void set_alignment(int alignment) { _alignment = alignment; }
  int get_alignment() const { return _alignment; }
  void set_color(int rgb) { _color = rgb; }
  void set_color(int r, int g, int b) { _color = ((r * 256) + g) * 256 + b; }
  int get_color() const { return _color; }
  void set_text(const char* text_ptr);
  const char* get_text() const { return _text.c_str(); }
  // Rebuilt from the text when it changed.
  const std::string& use_glyphs();

 private:
  Point _size;
  int _alignment = 0;
  int _color = 0x808080;
  std::string _text;
  std::string _glyphs;
  bool _glyphs_valid = false;
};

}  // namespace pengui
