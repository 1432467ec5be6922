/*
 * Manages Bitmap's buffer. resize allocates before releasing, so a throw keeps the old buffer.
 * Copy assignment builds a full copy and swaps it in. release deletes the buffer only when _owner
 * is set. The pixel operations work in place over width × height pixels.
 */
#include "nuv/ulix/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "nuv/ulix/Color.h"
#include "nuv/ulix/ColorEngine.h"

namespace nuv::ulix {

Bitmap::Bitmap(const Bitmap& other) {
  if (other._data) {
    resize(other._width, other._height);
    std::memcpy(_data, other._data, sizeof(PixArgb) * static_cast<size_t>(get_nbr_pixels()));
  }
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  if (!other._data) {
    // An empty source empties the target: a copy equals its source.
    release();
    _width = other._width;
    _height = other._height;
    return *this;
  }
  // Copy-and-swap: if the copy throws bad_alloc, *this is unchanged, and the old buffer is freed
  // when copy goes out of scope.
  Bitmap copy(other);
  swap(copy);
  return *this;
}

Bitmap::~Bitmap() { release(); }

void Bitmap::release() {
  if (_owner) delete[] _data;
  _data = nullptr;
  _owner = false;
}

void Bitmap::resize(int width, int height) {
  // Multiplied in long long so the product cannot overflow int. 32768 × 32768 equals MAX_PIXELS
  // and throws.
  const long long count = static_cast<long long>(width) * height;
  if (width < 0 || height < 0 || count >= MAX_PIXELS) throw std::bad_alloc();
  // The trailing () value-initialises, zeroing every pixel. A zero count allocates nothing and
  // leaves _owner false.
  PixArgb* data = count > 0 ? new PixArgb[static_cast<size_t>(count)]() : nullptr;
  release();
  _width = width;
  _height = height;
  _data = data;
  _owner = data != nullptr;
}

void Bitmap::swap(Bitmap& other) {
  std::swap(_width, other._width);
  std::swap(_height, other._height);
  std::swap(_data, other._data);
  std::swap(_owner, other._owner);
}

bool Bitmap::is_fully_transparent() const {
  if (!_data) return true;
  const int n = get_nbr_pixels();
  for (int i = 0; i < n; ++i)
    if (_data[i].a != 0) return false;
  return true;
}

void Bitmap::clear_area(int x, int y, int width, int height) {
  if (width <= 0) return;
  // Only width is checked; a height of zero or less skips the loop, since row starts at y.
  for (int row = y; row < y + height; ++row) std::fill_n(get_pixel_ptr(x, row), width, PixArgb());
}

void Bitmap::premultiply() {
  if (!_data) return;
  const int n = get_nbr_pixels();
  for (int i = 0; i < n; ++i) {
    PixArgb& p = _data[i];
    const unsigned a = p.a;
    // The shift divides by 256. For example, b = 200 with a = 128 gives 25600 >> 8 = 100, and a =
    // 0 zeroes all three colour bytes.
    p.b = static_cast<uint8_t>((p.b * a) >> 8);
    p.g = static_cast<uint8_t>((p.g * a) >> 8);
    p.r = static_cast<uint8_t>((p.r * a) >> 8);
  }
}

void Bitmap::colorize(const Color& color) { ColorEngine::use_instance().colorize(*this, color); }

}  // namespace nuv::ulix
