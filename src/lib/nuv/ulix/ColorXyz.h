// A three-component float vector, used by the colour engine for CIE XYZ
// colours (x = X, y = Y, z = Z).
#pragma once

namespace nuv::ulix {

class ColorXyz {
 public:
  ColorXyz() = default;
  ColorXyz(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void set(float x_, float y_, float z_) {
    x = x_;
    y = y_;
    z = z_;
  }
  bool operator==(const ColorXyz& o) const = default;
  // x, then y, then z: for ordered containers.
  bool operator<(const ColorXyz& o) const {
    if (x != o.x) return x < o.x;
    if (y != o.y) return y < o.y;
    return z < o.z;
  }

  float x = 0;
  float y = 0;
  float z = 0;
};

}  // namespace nuv::ulix
