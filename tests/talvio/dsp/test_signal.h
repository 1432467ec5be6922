// Test signals and the measurement of a linear system's complex response.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace test_signal {

inline std::vector<float> noise(int n, unsigned seed, float amp = 1.f) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-amp, amp);
  std::vector<float> x(n);
  for (float& v : x) v = dist(gen);
  return x;
}

// cos (w n + phase) or sin, computed in double.
inline std::vector<float> sine(int n, double f, double fs, double amp, bool use_sin) {
  std::vector<float> x(n);
  const double w = 2 * std::numbers::pi * f / fs;
  for (int i = 0; i < n; ++i) x[i] = float(amp * (use_sin ? std::sin(w * i) : std::cos(w * i)));
  return x;
}

// The complex gain at f of a real linear system: the system runs cos and sin
// (two copies of it), whose outputs form H e^(jwn) once settled. run is a
// copyable callable (dst, src, n) holding its own state.
template <class Run>
std::complex<double> measure_response(const Run& run, double f, double fs, int warm = 8192, int len = 2048,
                                      int block = 64) {
  Run run_cos = run;
  Run run_sin = run;
  const int total = warm + len;
  const std::vector<float> xc = sine(total, f, fs, 1, false);
  const std::vector<float> xs = sine(total, f, fs, 1, true);
  std::vector<float> yc(total), ys(total);
  for (int pos = 0; pos < total; pos += block) {
    const int n = std::min(block, total - pos);
    run_cos(yc.data() + pos, xc.data() + pos, n);
    run_sin(ys.data() + pos, xs.data() + pos, n);
  }
  std::complex<double> sum = 0;
  const double w = 2 * std::numbers::pi * f / fs;
  for (int i = warm; i < total; ++i) {
    sum += std::complex<double>(yc[i], ys[i]) * std::polar(1.0, -w * i);
  }
  return sum / double(len);
}

}  // namespace test_signal
