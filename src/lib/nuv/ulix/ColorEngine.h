// Colour conversions of the GUI framework: CIE L*a*b* (D50) to XYZ to sRGB,
// 256-entry lightness ramps, and recolouring of bitmaps that keeps each
// pixel's alpha. Stateless: usable from any thread.
//
//   ulix::ColorXyz xyz;
//   ulix::Color white;
//   auto& engine = ulix::ColorEngine::use_instance();
//   engine.lab_to_xyz(ulix::ColorLab(100, 0, 0), xyz);
//   engine.xyz_to_color(xyz, white);
//
// Float-to-byte conversions truncate 255 × c toward zero; values outside
// 0..1 (and NaN, which gives 0) saturate to a byte.
#pragma once

#include "nuv/ulix/Color.h"
#include "nuv/ulix/ColorLab.h"
#include "nuv/ulix/ColorXyz.h"
#include "nuv/ulix/PixArgb.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class Bitmap;

class ColorEngine : public util::SingletonBase<ColorEngine> {
 public:
  static constexpr int TABLE_SIZE = 256;

  ~ColorEngine() override = default;

  void lab_to_xyz(const ColorLab& in, ColorXyz& out) const;
  void xyz_to_color(const ColorXyz& in, Color& out) const;
  void xyz_to_pixel(const ColorXyz& in, PixArgb& out) const;
  void xyz_to_color_table(const ColorXyz in[TABLE_SIZE], Color out[TABLE_SIZE]) const;
  void xyz_to_pixel_table(const ColorXyz in[TABLE_SIZE], PixArgb out[TABLE_SIZE]) const;

  // Entry i: L = i × 100 / 255, or l0 + i × (l1 − l0) / 255, with a and b.
  void lightness_ramp(ColorXyz out[TABLE_SIZE], float a, float b) const;
  void lightness_ramp(ColorXyz out[TABLE_SIZE], float a, float b, float l0, float l1) const;
  // The same, L clamped between l0 and l1, as pixels.
  void lightness_pixel_ramp(PixArgb out[TABLE_SIZE], float a, float b, float l0, float l1) const;

  // Every pixel takes the colour, weighted by its own alpha.
  void colorize(Bitmap& bitmap, const Color& color) const;
  // Every pixel takes table[its red byte], weighted by its own alpha.
  void map_grey(Bitmap& bitmap, const PixArgb table[TABLE_SIZE]) const;
  // The same with the index scaled into first..last.
  void map_grey_range(Bitmap& bitmap, const PixArgb table[TABLE_SIZE], int first, int last) const;

 private:
  friend class util::SingletonBase<ColorEngine>;
  ColorEngine() = default;
};

}  // namespace nuv::ulix
