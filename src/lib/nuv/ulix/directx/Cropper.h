// Cuts a rectangle out of a bitmap into a new one of exactly the rectangle's
// size; what lies outside the source stays transparent black.
//
//   Cropper c;
//   c.set(-5, 0, 20, 10);
//   c.crop(piece, source);   // piece is 20 × 10, its first 5 columns zero
#pragma once

namespace nuv::ulix {

class Bitmap;

class Cropper {
 public:
  Cropper() = default;
  virtual ~Cropper() = default;

  void set(int x, int y, int width, int height);
  void crop(Bitmap& dest, const Bitmap& source) const;

 private:
  int _x = 0;
  int _y = 0;
  int _width = 0;
  int _height = 0;
};

}  // namespace nuv::ulix
