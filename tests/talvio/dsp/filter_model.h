// An independent model of the signal path's linear part: the sections are
// designed here from their closed form (bilinear transform with pre-warping,
// coefficients rounded to float as stored), the band layout and tap delays
// are recomputed from the parameters' natural values, and the response at a
// frequency is summed from them.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace filter_model {

using cplx = std::complex<double>;

struct Section {
  double b0, b1, b2, a1, a2;

  cplx at(double w) const {
    const cplx z1 = std::polar(1.0, -w);
    return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
  }
};

// H(s) = (n0 + n1 s + n2 s^2) / (1 + d1 s + s^2), s = j at f0.
inline Section design(double n0, double n1, double n2, double d1, double f0, double fs) {
  const double k = 1 / std::tan(std::numbers::pi * f0 / fs);
  const double d = 1 + d1 * k + k * k;
  auto f = [](double v) { return double(float(v)); };
  return {f((n0 + n1 * k + n2 * k * k) / d), f(2 * (n0 - n2 * k * k) / d), f((n0 - n1 * k + n2 * k * k) / d),
          f(2 * (1 - k * k) / d), f((1 - d1 * k + k * k) / d)};
}

inline Section low_pass(float f0, float q, double fs) { return design(1, 0, 0, 1.f / q, f0, fs); }
inline Section band_pass(float f0, float q, double fs) { return design(0, 1.f / q, 0, 1.f / q, f0, fs); }

// The natural values of the eight parameters, and the rate.
struct Params {
  double fs, cutoff, reso, nbr_bands, drive, routing, spacing, evolution, tone;
};

struct Band {
  float freq;
  float q;
  int delay;
};

struct Path {
  Section main;
  std::vector<Band> bands;
  std::vector<Section> band_sections;
  double bank_gain;  // float values
  double main_gain;
  double drive;
  bool post;
};

inline Path make_path(const Params& p) {
  Path path;
  const float cutoff = float(p.cutoff);
  const float fs_f = float(p.fs);
  path.main = low_pass(std::min(cutoff, 0.475f * fs_f), float(p.reso), p.fs);
  const float base = cutoff * float(p.spacing);
  const int wanted = int(std::floor(p.nbr_bands + 0.5)) - 1;
  const int limit = int(std::min(15.0, std::floor(0.475 * p.fs / base)));
  const int nbr = std::max(0, std::min(wanted, limit));
  const double e = double(float(p.evolution)) * 0.001;
  for (int k = 0; k < nbr; ++k) {
    const double d = (e >= 0) ? k * e * p.fs : (15 - k) * -e * p.fs;
    const Band band{float(k + 1) * base, float(k + 1), int(std::floor(d + 0.5))};
    path.bands.push_back(band);
    path.band_sections.push_back(band_pass(band.freq, band.q, p.fs));
  }
  const double half_pi = std::numbers::pi / 2;
  path.bank_gain = float(std::sin(p.tone * half_pi) * std::sqrt(0.5));
  path.main_gain = float(std::cos(p.tone * half_pi) * std::sqrt(0.5));
  path.drive = float(p.drive);
  path.post = p.routing >= 0.5;
  return path;
}

// The small-signal response at f (the distortion curve has slope 1 at 0).
inline cplx response(const Path& path, double f, double fs) {
  const double w = 2 * std::numbers::pi * f / fs;
  cplx bank = 0;
  for (size_t k = 0; k < path.bands.size(); ++k) {
    bank += path.band_sections[k].at(w) * std::polar(1.0, -w * path.bands[k].delay);
  }
  bank *= path.bank_gain;
  const cplx main = path.main_gain * path.main.at(w);
  return path.post ? path.drive * (bank + main) : bank + path.drive * main;
}

}  // namespace filter_model
