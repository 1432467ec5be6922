// The plain colour value of the installer's GUI: alpha, red, green and blue
// as floats, each nominally 0..1, straight (not premultiplied). Every fully
// transparent colour equals every other, whatever its other channels.
//
//   ulix::Color red(255, 255, 0, 0);           // ints scale by 1/255
//   ulix::PixArgb px = red.to_pixel();         // b 0, g 0, r 255, a 255
//   ulix::Color mid = ulix::Color::interpolate(red, ulix::Color(), 0.5f);
#pragma once

#include "nuv/ulix/PixArgb.h"

namespace nuv::ulix {

class Bitmap;
class ColorLab;

class Color {
 public:
  Color() = default;
  Color(float alpha, float red, float green, float blue);
  Color(int alpha, int red, int green, int blue);
  Color(float red, float green, float blue);  // opaque
  Color(int red, int green, int blue);
  Color(float alpha, float grey);
  Color(int alpha, int grey);
  explicit Color(float grey);  // opaque
  explicit Color(int grey);
  // Through the colour engine: L*a*b* (D50) to XYZ to sRGB.
  explicit Color(const ColorLab& lab);
  virtual ~Color() = default;
  Color(const Color&) = default;
  Color& operator=(const Color&) = default;

  float get_a() const { return _a; }
  float get_r() const { return _r; }
  float get_g() const { return _g; }
  float get_b() const { return _b; }
  void set(float alpha, float red, float green, float blue);

  bool operator==(const Color& other) const;
  bool operator!=(const Color& other) const { return !(*this == other); }
  // Lexicographic over alpha, red, green, blue: for ordered containers.
  bool operator<(const Color& other) const;

  // Each channel from + t·(to − from), clamped to 0..1.
  static Color interpolate(const Color& from, const Color& to, float t);

  // Each channel × 255 rounded to nearest, halves up; the byte keeps the low
  // 8 bits of an unclamped channel. NaN, infinite and huge channels give 0.
  PixArgb to_pixel() const;

  // Every pixel of the bitmap takes this colour weighted by its own alpha.
  void colorize(Bitmap& bitmap) const;

  static float clamp(float v, float lo, float hi);

 private:
  float _a = 0;
  float _r = 0;
  float _g = 0;
  float _b = 0;
};

}  // namespace nuv::ulix
