/*
 * Cuts a bitmap into nine Images along a centre rectangle and answers how the columns and rows fit
 * a destination. The constructor derives three column and three row spans and crops each positive,
 * non-transparent cell into an Image. It records all spans. The layout methods keep the outer
 * spans and give the middle what remains. Copies share the nine textures through Image's reference
 * counting.
 */
#include "nuv/ulix/directx/SprungImage.h"

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/directx/Cropper.h"
#include "nuv/ulix/directx/float_int.h"

namespace nuv::ulix {

SprungImage::SprungImage(GraphicContextInterface& gc, const Bitmap& bitmap, const wexa::Rect& centre,
                         int repeat_x, int repeat_y, int smooth) {
  const float x = centre.x;
  const float y = centre.y;
  const float w = centre.w;
  const float h = centre.h;
  // For a 32 × 16 bitmap and centre (8, 8, 16, 4), the columns start at 0, 8, 24 with widths 8,
  // 16, 8, and the rows start at 0, 8, 12 with heights 8, 4, 4.
  const float right = float(bitmap.get_width()) - x - w;
  const float bottom = float(bitmap.get_height()) - y - h;
  const float xs[3] = {0, x, x + w};
  const float ws[3] = {x, w, right};
  const float ys[3] = {0, y, y + h};
  const float hs[3] = {y, h, bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // The negated tests skip zero, negative and NaN spans alike.
      if (!(ws[col] > 0) || !(hs[row] > 0)) continue;
      Cropper cropper;
      cropper.set(trunc_i32(xs[col]), trunc_i32(ys[row]), trunc_i32(ws[col]), trunc_i32(hs[row]));
      Bitmap piece;
      cropper.crop(piece, bitmap);
      if (piece.is_fully_transparent()) continue;
      // Only the middle column carries repeat_x and only the middle row carries repeat_y; corners
      // never repeat.
      _images[row][col] = Image(gc, piece, col == 1 ? repeat_x : 0, row == 1 ? repeat_y : 0, smooth);
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Spans are recorded even for skipped cells, so the total size counts empty and transparent
    // pieces.
    _col_width[i] = trunc_i32(ws[i]);
    _row_height[i] = trunc_i32(hs[i]);
  }
  _engine = &gc.use_engine();
}

void SprungImage::get_col_layout(const wexa::Rect& dest, int& left, int& middle, int& right) const {
  left = _col_width[0];
  right = _col_width[2];
  // Spans 8, 16, 8 and a destination 120 wide give a middle of 104. A destination narrower than
  // the two sides gives a negative middle.
  middle = trunc_i32(double(trunc_i32(dest.w)) - left - right);
}

void SprungImage::get_row_layout(const wexa::Rect& dest, int& top, int& middle, int& bottom) const {
  top = _row_height[0];
  bottom = _row_height[2];
  middle = trunc_i32(double(trunc_i32(dest.h)) - top - bottom);
}

bool SprungImage::operator==(const SprungImage& other) const {
  for (int i = 0; i < 3; ++i)
    if (_col_width[i] != other._col_width[i] || _row_height[i] != other._row_height[i]) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (_images[r][c] != other._images[r][c]) return false;
  return true;
}

void SprungImage::add_ref() {
  for (auto& row : _images)
    for (auto& image : row) image.add_ref();
}

void SprungImage::release() {
  for (auto& row : _images)
    for (auto& image : row) image.release();
}

void SprungImage::clear_center() { _images[1][1] = Image(); }

}  // namespace nuv::ulix
