// A colour in CIE L*a*b* (D50): L 0..100, a and b about -128..128. A plain
// value for the colour engine; all 0 after construction.
#pragma once

namespace nuv::ulix {

class ColorLab {
 public:
  ColorLab() = default;
  ColorLab(float l, float a, float b) : _l(l), _a(a), _b(b) {}
  ColorLab(const ColorLab&) = default;
  ColorLab& operator=(const ColorLab&) = default;

  void set(float l, float a, float b);
  float get_l() const { return _l; }
  float get_a() const { return _a; }
  float get_b() const { return _b; }

  bool operator==(const ColorLab& o) const { return _l == o._l && _a == o._a && _b == o._b; }
  bool operator!=(const ColorLab& o) const { return !(*this == o); }
  // L first, then a, then b: for ordered containers.
  bool operator<(const ColorLab& o) const;

  // Each component from + (to − from) × t; L clamped to 0..100, a and b to
  // -128..128 (what is not below the upper bound, NaN included, takes it).
  static ColorLab interpolate(const ColorLab& from, const ColorLab& to, float t);

 private:
  float _l = 0;
  float _a = 0;
  float _b = 0;
};

}  // namespace nuv::ulix
