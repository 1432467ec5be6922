/*
 * Converts L*a*b* through XYZ to sRGB colours and pixels, builds 256-entry ramps by sending evenly
 * spaced lightness values down the same path, and recolours bitmaps in place. Every recolouring
 * keeps each pixel's alpha and scales the new red, green and blue by it through weighted(). The
 * grey mappings take the new colour from a table indexed by the pixel's red byte. Nothing is
 * stored between calls; each method works only on its arguments.
 */
#include "nuv/ulix/ColorEngine.h"

#include <algorithm>
#include <cmath>

#include "nuv/ulix/Bitmap.h"

namespace nuv::ulix {

namespace {

// Inverse of the L*a*b* companding: f is cubed above the break point, and the straight segment is
// used below it, so small and negative f give a small linear result instead of a cube.
float lab_f_inverse(float f) {
  if (f > 0.20689656f) return f * f * f;
  return 0.12841856f * (f - 0.13793103f);
}

// The first clamp keeps pow away from negative bases and turns NaN into 0 (std::min passes NaN on,
// std::max then picks lo); the second clamp keeps the curve's result within 0..1.
float srgb_gamma(float v) {
  v = Color::clamp(v, 0, 1);
  v = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666660f) - 0.055f;
  return Color::clamp(v, 0, 1);
}

// trunc(255 × c), saturated to a byte; NaN gives 0.
uint8_t to_byte(float c) {
  const float v = c * 255;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  // Truncation: 0.5 gives 127.5 and so 127, where Color::to_pixel rounds the same channel to 128.
  return static_cast<uint8_t>(v);
}

// Scales red, green and blue by alpha/256 and sets alpha itself; e.g. r 255 with alpha 128 gives
// (255·128)>>8 = 127, and with alpha 255 it gives 254, not 255.
PixArgb weighted(const PixArgb& colour, unsigned alpha) {
  PixArgb p;
  p.b = static_cast<uint8_t>((colour.b * alpha) >> 8);
  p.g = static_cast<uint8_t>((colour.g * alpha) >> 8);
  p.r = static_cast<uint8_t>((colour.r * alpha) >> 8);
  p.a = static_cast<uint8_t>(alpha);
  return p;
}

int clamp_index(int i) { return std::clamp(i, 0, ColorEngine::TABLE_SIZE - 1); }

// Maps red 0..255 linearly onto first..last and truncates, clamped into the table; e.g. first 10,
// last 20, red 128 gives 128·10/255 + 10 ≈ 15.02, so index 15. A last below first runs the table
// backwards.
int range_index(int red, int first, int last) {
  const double v = red * (static_cast<double>(last) - first) / 255 + first;
  if (!(v > 0)) return 0;
  if (v >= ColorEngine::TABLE_SIZE - 1) return ColorEngine::TABLE_SIZE - 1;
  return static_cast<int>(v);
}

}  // namespace

void ColorEngine::lab_to_xyz(const ColorLab& in, ColorXyz& out) const {
  // fy comes from L alone, and a and b move fx and fz away from it, so a = b = 0 gives all three
  // the same f.
  const float fy = (in.get_l() + 16) * 0.00862069f;
  const float fx = fy + in.get_a() * 0.002f;
  const float fz = fy - in.get_b() * 0.005f;
  // X and Z are scaled by the reference white but Y is not, so L = 100 gives fy = 116 × 0.00862069
  // ≈ 1 and Y = 1.
  out.set(lab_f_inverse(fx) * 0.96422f, lab_f_inverse(fy), lab_f_inverse(fz) * 0.82521f);
}

void ColorEngine::xyz_to_color(const ColorXyz& in, Color& out) const {
  // A fixed matrix gives linear RGB; each channel then goes through the sRGB curve, which clamps
  // out-of-gamut values, and alpha is set to 1.
  const float r = 3.1338561f * in.x - 1.6168667f * in.y - 0.4906146f * in.z;
  const float g = -0.9787684f * in.x + 1.9161415f * in.y + 0.0334540f * in.z;
  const float b = 0.0719453f * in.x - 0.2289914f * in.y + 1.4052427f * in.z;
  out.set(1, srgb_gamma(r), srgb_gamma(g), srgb_gamma(b));
}

void ColorEngine::xyz_to_pixel(const ColorXyz& in, PixArgb& out) const {
  // Going through a Color gives the pixel the same clamped channels; the bytes are then truncated,
  // and alpha is always 255.
  Color c;
  xyz_to_color(in, c);
  out.b = to_byte(c.get_b());
  out.g = to_byte(c.get_g());
  out.r = to_byte(c.get_r());
  out.a = 255;
}

void ColorEngine::xyz_to_color_table(const ColorXyz in[TABLE_SIZE], Color out[TABLE_SIZE]) const {
  for (int i = 0; i < TABLE_SIZE; ++i) xyz_to_color(in[i], out[i]);
}

void ColorEngine::xyz_to_pixel_table(const ColorXyz in[TABLE_SIZE], PixArgb out[TABLE_SIZE]) const {
  for (int i = 0; i < TABLE_SIZE; ++i) xyz_to_pixel(in[i], out[i]);
}

void ColorEngine::lightness_ramp(ColorXyz out[TABLE_SIZE], float a, float b) const {
  // Entry 0 has L 0 and entry 255 has L 100.
  for (int i = 0; i < TABLE_SIZE; ++i) lab_to_xyz(ColorLab(i * 100.0f / 255, a, b), out[i]);
}

void ColorEngine::lightness_ramp(ColorXyz out[TABLE_SIZE], float a, float b, float l0, float l1) const {
  // l0 at entry 0 and l1 at entry 255; l1 below l0 makes a falling ramp, and L is not clamped
  // here.
  for (int i = 0; i < TABLE_SIZE; ++i) lab_to_xyz(ColorLab(l0 + i * (l1 - l0) / 255, a, b), out[i]);
}

void ColorEngine::lightness_pixel_ramp(PixArgb out[TABLE_SIZE], float a, float b, float l0, float l1) const {
  // lo and hi let l1 lie below l0; the clamp keeps every L between the two ends even when the
  // float step overshoots them.
  const float lo = std::min(l0, l1);
  const float hi = std::max(l0, l1);
  for (int i = 0; i < TABLE_SIZE; ++i) {
    const float l = Color::clamp(l0 + i * (l1 - l0) / 255, lo, hi);
    ColorXyz xyz;
    lab_to_xyz(ColorLab(l, a, b), xyz);
    xyz_to_pixel(xyz, out[i]);
  }
}

void ColorEngine::colorize(Bitmap& bitmap, const Color& color) const {
  // The alpha of c stays unset because weighted only reads red, green and blue and writes each
  // pixel's own alpha.
  PixArgb c;
  c.r = to_byte(color.get_r());
  c.g = to_byte(color.get_g());
  c.b = to_byte(color.get_b());
  PixArgb* p = bitmap.get_data();
  if (!p) return;
  const int n = bitmap.get_nbr_pixels();
  for (int i = 0; i < n; ++i) p[i] = weighted(c, p[i].a);
}

void ColorEngine::map_grey(Bitmap& bitmap, const PixArgb table[TABLE_SIZE]) const {
  PixArgb* p = bitmap.get_data();
  if (!p) return;
  const int n = bitmap.get_nbr_pixels();
  // Only the red byte picks the entry, so a grey source maps its brightness through the table;
  // green and blue are ignored.
  for (int i = 0; i < n; ++i) p[i] = weighted(table[p[i].r], p[i].a);
}

void ColorEngine::map_grey_range(Bitmap& bitmap, const PixArgb table[TABLE_SIZE], int first, int last) const {
  // The full range maps red straight onto the index, so the plain map gives the same result.
  if (first == 0 && last == TABLE_SIZE - 1) {
    map_grey(bitmap, table);
    return;
  }
  PixArgb* p = bitmap.get_data();
  if (!p) return;
  const int n = bitmap.get_nbr_pixels();
  if (first == last) {
    // The table has 256 entries: an index outside them is taken to its end.
    const PixArgb& c = table[clamp_index(first)];
    for (int i = 0; i < n; ++i) p[i] = weighted(c, p[i].a);
    return;
  }
  // With more pixels than table entries, the 256 indices are worked out once; otherwise each
  // pixel's index is worked out directly.
  if (n > TABLE_SIZE) {
    int index[TABLE_SIZE];
    for (int red = 0; red < TABLE_SIZE; ++red) index[red] = range_index(red, first, last);
    for (int i = 0; i < n; ++i) p[i] = weighted(table[index[p[i].r]], p[i].a);
  } else {
    for (int i = 0; i < n; ++i) p[i] = weighted(table[range_index(p[i].r, first, last)], p[i].a);
  }
}

}  // namespace nuv::ulix
