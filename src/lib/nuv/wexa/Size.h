// An extent or a displacement of the GUI stack, in float units; may be
// negative. A plain value, copied freely into events and transactions.
#pragma once

namespace nuv::wexa {

class Size {
 public:
  static const Size _zero;

  constexpr Size() = default;
  constexpr Size(float w_, float h_) : w(w_), h(h_) {}

  Size operator+(const Size& o) const { return Size(w + o.w, h + o.h); }
  Size operator-(const Size& o) const { return Size(w - o.w, h - o.h); }
  Size operator*(float f) const { return Size(w * f, h * f); }
  Size& operator+=(const Size& o) { w += o.w; h += o.h; return *this; }
  Size& operator-=(const Size& o) { w -= o.w; h -= o.h; return *this; }
  Size& operator*=(float f) { w *= f; h *= f; return *this; }

  bool operator==(const Size& o) const = default;
  // Lexicographic, width first: for ordered containers.
  bool operator<(const Size& o) const { return w < o.w || (w == o.w && h < o.h); }

  // In place.
  void floor();
  void ceil();
  void round();  // floor(v + 0.5): halves go up, also below zero
  // Into a copy.
  Size get_floor() const { Size s = *this; s.floor(); return s; }
  Size get_ceil() const { Size s = *this; s.ceil(); return s; }
  Size get_round() const { Size s = *this; s.round(); return s; }

  bool is_negative() const { return w < 0 || h < 0; }
  bool is_infinite() const;  // a component at or above the largest finite float

  float w = 0;
  float h = 0;
};

inline Size operator*(float f, const Size& s) { return s * f; }

}  // namespace nuv::wexa
