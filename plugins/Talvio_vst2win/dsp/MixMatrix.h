// Gain matrix with two inputs and two outputs, element index input * 2 +
// output: out0 = m0 in0 + m2 in1, out1 = m1 in0 + m3 in1.
#pragma once

class MixMatrix {
 public:
  MixMatrix() = default;
  MixMatrix(float m0, float m1, float m2, float m3) : _m{m0, m1, m2, m3} {}
  MixMatrix(const MixMatrix& other) = default;
  MixMatrix& operator=(const MixMatrix& other) = default;

  float get(int index) const { return _m[index]; }

  MixMatrix& operator+=(const MixMatrix& other) {
    for (int i = 0; i < 4; ++i) {
      _m[i] += other._m[i];
    }
    return *this;
  }
  MixMatrix& operator-=(const MixMatrix& other) {
    for (int i = 0; i < 4; ++i) {
      _m[i] -= other._m[i];
    }
    return *this;
  }
  MixMatrix& operator*=(float g) {
    for (float& m : _m) {
      m *= g;
    }
    return *this;
  }
  bool operator==(const MixMatrix& other) const {
    return _m[0] == other._m[0] && _m[1] == other._m[1] && _m[2] == other._m[2] && _m[3] == other._m[3];
  }

 private:
  float _m[4] = {0, 0, 0, 0};
};
