/*
 * Copies the overlap of the crop rectangle and the source, row by row, into a cleared destination.
 * Pixels outside the source stay as cleared.
 */
#include "nuv/ulix/directx/Cropper.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "nuv/ulix/Bitmap.h"

namespace nuv::ulix {

void Cropper::set(int x, int y, int width, int height) {
  _x = x;
  _y = y;
  _width = width;
  _height = height;
}

void Cropper::crop(Bitmap& dest, const Bitmap& source) const {
  dest.resize(_width, _height);
  dest.clear_area(0, 0, _width, _height);
  // 64-bit math keeps -y and height minus y from overflowing for extreme ints. Example: x = -5,
  // width 20 and source width 100 copy source columns 0 to 14 into destination columns 5 to 19.
  const int64_t x = _x;
  const int64_t y = _y;
  const int64_t row_first = std::max<int64_t>(0, -y);
  const int64_t row_last = std::min<int64_t>(_height, source.get_height() - y);
  const int64_t col_first = std::max<int64_t>(0, -x);
  const int64_t col_last = std::min<int64_t>(_width, source.get_width() - x);
  if (row_first >= row_last || col_first >= col_last) return;
  for (int64_t r = row_first; r < row_last; ++r)
    std::memcpy(dest.get_pixel_ptr(int(col_first), int(r)), source.get_pixel_ptr(int(col_first + x), int(r + y)),
                size_t(col_last - col_first) * sizeof(PixArgb));
}

}  // namespace nuv::ulix
