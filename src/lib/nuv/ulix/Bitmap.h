// The GUI framework's in-memory picture: width × height 32-bit pixels
// (PixArgb, bytes B, G, R, A), row after row from the top, and whether the
// bitmap owns its buffer. Images, textures, cursors and the installer's
// widgets are built from it. A bitmap belongs to one thread at a time.
//
//   ulix::Bitmap bmp;
//   bmp.resize(16, 16);                    // zeroed, owned
//   bmp.get_pixel_ptr(3, 2)->a = 255;
//   bmp.premultiply();
//
// Sizes of 2^30 pixels or more (or negative) fail as an allocation does,
// with std::bad_alloc, before anything is allocated. Coordinates are not
// checked: callers keep them inside the bitmap.
#pragma once

#include "nuv/ulix/PixArgb.h"

namespace nuv::ulix {

class Color;

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  virtual ~Bitmap();

  // A zeroed buffer of width × height pixels, owned. The old buffer is
  // freed only once the new one exists, so a failure leaves the bitmap.
  void resize(int width, int height);
  void swap(Bitmap& other);

  int get_width() const { return _width; }
  int get_height() const { return _height; }
  int get_nbr_pixels() const { return _width * _height; }
  PixArgb* get_data() { return _data; }
  const PixArgb* get_data() const { return _data; }
  PixArgb* get_pixel_ptr(int index) { return _data + index; }
  const PixArgb* get_pixel_ptr(int index) const { return _data + index; }
  PixArgb* get_pixel_ptr(int x, int y) { return _data + x + static_cast<long>(y) * _width; }
  const PixArgb* get_pixel_ptr(int x, int y) const { return _data + x + static_cast<long>(y) * _width; }

  // True when every alpha byte is 0, also for an empty bitmap.
  bool is_fully_transparent() const;
  void clear_area(int x, int y, int width, int height);
  // Blue, green and red × alpha / 256 (an opaque 255 becomes 254).
  void premultiply();
  // Every pixel takes the colour weighted by its own alpha.
  void colorize(const Color& color);

  static constexpr long long MAX_PIXELS = 1LL << 30;

 private:
  void release();

  int _width = 0;
  int _height = 0;
  PixArgb* _data = nullptr;
  bool _owner = false;
};

}  // namespace nuv::ulix
