#include "nuv/ulix/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "nuv/ulix/ColorEngine.h"

namespace nuv::ulix {

namespace {

constexpr float BYTE_SCALE = 1.0f / 255;

// -1 when b is greater, 1 when b is smaller, 0 otherwise (NaN included).
int compare(float a, float b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

// round(255 × c) with halves up, by the rounding of 2x + 0.5 to even and a
// shift; the low 8 bits of that integer.
uint8_t channel_to_byte(float c) {
  const float twice = 2 * (c * 255) + 0.5f;
  // Past 2^62 every float is a multiple of 2^39: its low bits are 0, as they
  // are for NaN and infinities by decision.
  if (!(std::fabs(twice) < 0x1p62f)) return 0;
  const long long even = std::llrint(twice);
  return static_cast<uint8_t>(static_cast<unsigned long long>(even >> 1) & 0xFF);
}

}  // namespace

Color::Color(float alpha, float red, float green, float blue) : _a(alpha), _r(red), _g(green), _b(blue) {}

Color::Color(int alpha, int red, int green, int blue)
    : _a(alpha * BYTE_SCALE), _r(red * BYTE_SCALE), _g(green * BYTE_SCALE), _b(blue * BYTE_SCALE) {}

Color::Color(float red, float green, float blue) : _a(1), _r(red), _g(green), _b(blue) {}

Color::Color(int red, int green, int blue)
    : _a(1), _r(red * BYTE_SCALE), _g(green * BYTE_SCALE), _b(blue * BYTE_SCALE) {}

Color::Color(float alpha, float grey) : _a(alpha), _r(grey), _g(grey), _b(grey) {}

Color::Color(int alpha, int grey)
    : _a(alpha * BYTE_SCALE), _r(grey * BYTE_SCALE), _g(grey * BYTE_SCALE), _b(grey * BYTE_SCALE) {}

Color::Color(float grey) : _a(1), _r(grey), _g(grey), _b(grey) {}

Color::Color(int grey) : _a(1), _r(grey * BYTE_SCALE), _g(grey * BYTE_SCALE), _b(grey * BYTE_SCALE) {}

Color::Color(const ColorLab& lab) {
  const ColorEngine& engine = ColorEngine::use_instance();
  ColorXyz xyz;
  engine.lab_to_xyz(lab, xyz);
  engine.xyz_to_color(xyz, *this);
}

void Color::colorize(Bitmap& bitmap) const { ColorEngine::use_instance().colorize(bitmap, *this); }

void Color::set(float alpha, float red, float green, float blue) {
  _a = alpha;
  _r = red;
  _g = green;
  _b = blue;
}

bool Color::operator==(const Color& other) const {
  if (_a == 0) return other._a == 0;
  return _a == other._a && _r == other._r && _g == other._g && _b == other._b;
}

bool Color::operator<(const Color& other) const {
  int c = compare(_a, other._a);
  if (c == 0) c = compare(_r, other._r);
  if (c == 0) c = compare(_g, other._g);
  if (c == 0) c = compare(_b, other._b);
  return c < 0;
}

float Color::clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

Color Color::interpolate(const Color& from, const Color& to, float t) {
  auto mix = [t](float a, float b) { return clamp(a + t * (b - a), 0, 1); };
  return Color(mix(from._a, to._a), mix(from._r, to._r), mix(from._g, to._g), mix(from._b, to._b));
}

PixArgb Color::to_pixel() const {
  PixArgb px;
  px.b = channel_to_byte(_b);
  px.g = channel_to_byte(_g);
  px.r = channel_to_byte(_r);
  px.a = channel_to_byte(_a);
  return px;
}

}  // namespace nuv::ulix
