// A stretchable nine-part picture: a Bitmap cut into a 3 × 3 grid of Images
// along a centre rectangle. Corners keep their size; the middle column and
// row stretch or repeat (each piece's own repeat modes).
//
//   SprungImage button(gc, bitmap, wexa::Rect(8, 8, 16, 4), 0, 0, 1);
//   gc.draw_sprung_image(button, wexa::Rect(0, 0, 120, 30));
//
// A value of the render thread; copies share the nine textures.
#pragma once

#include "nuv/ulix/directx/Image.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class SprungImage {
 public:
  SprungImage() = default;
  SprungImage(GraphicContextInterface& gc, const Bitmap& bitmap, const wexa::Rect& centre, int repeat_x,
              int repeat_y, int smooth);
  SprungImage(const SprungImage&) = default;
  SprungImage& operator=(const SprungImage&) = default;
  virtual ~SprungImage() = default;

  int get_col_width(int i) const { return _col_width[i]; }
  int get_row_height(int i) const { return _row_height[i]; }
  int get_width() const { return _col_width[0] + _col_width[1] + _col_width[2]; }
  int get_height() const { return _row_height[0] + _row_height[1] + _row_height[2]; }

  // Column widths fitting `dest`: the outer ones as cut, the middle one the
  // rest of the destination width (truncated to whole pixels).
  void get_col_layout(const wexa::Rect& dest, int& left, int& middle, int& right) const;
  void get_row_layout(const wexa::Rect& dest, int& top, int& middle, int& bottom) const;

  const Image& use_image(int col, int row) const { return _images[row][col]; }
  Image& use_image(int col, int row) { return _images[row][col]; }

  bool operator==(const SprungImage& other) const;
  bool operator!=(const SprungImage& other) const { return !(*this == other); }
  bool is_empty() const { return get_width() == 0 && get_height() == 0; }

  void add_ref();
  void release();
  void clear_center();

  DirectXEngine* get_engine() const { return _engine; }

 private:
  DirectXEngine* _engine = nullptr;
  int _col_width[3] = {0, 0, 0};
  int _row_height[3] = {0, 0, 0};
  Image _images[3][3];
};

}  // namespace nuv::ulix
