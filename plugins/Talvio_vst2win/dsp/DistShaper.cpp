/*
 * Builds, once per process, the knot values and slopes of the atan curve at the integers -32 to
 * 32. It turns each unit interval's Hermite cubic into power-series coefficients in x itself and
 * stores them twice: four per segment in seg_tab, and one row per coefficient in coef_tab. It also
 * keeps the two end values. process_sample finds the segment by rounding and evaluates the cubic
 * in x directly by Horner's rule, with no subtraction of the segment start.
 */
#include "dsp/DistShaper.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace {

struct Segment {
  float c0;
  float c1;
  float c2;
  float c3;
};

// Written once under the once-flag, then read only.
Segment seg_tab[DistShaper::NBR_SEG];
// Each row holds 64 floats (256 bytes), so every row starts on a 64-byte boundary.
alignas(64) float coef_tab[4][DistShaper::NBR_SEG];
float below_val = 0;
float above_val = 0;
std::once_flag built_flag;

constexpr double pi = std::numbers::pi;

void build() {
  constexpr int nbr_knots = DistShaper::NBR_SEG + 1;
  double y[nbr_knots];
  double d[nbr_knots];
  for (int i = 0; i < nbr_knots; ++i) {
    const double k = i - 32;
    const double hi = std::atan(k * pi / 2 + 0.0007669903939428206) * (2 / pi);
    const double lo = std::atan((k - 0.00048828125) * pi / 2) * (2 / pi);
    y[i] = DistShaper::shape_exact(k);
    // d[i] serves as the slope at knot i in the Hermite formulas below.
    d[i] = (hi - lo) * 1024;
  }
  // Knot 0 is x = -32 and knot 64 is x = 32; these are the outputs beyond the table.
  below_val = float(y[0]);
  above_val = float(y[nbr_knots - 1]);

  for (int j = 0; j < DistShaper::NBR_SEG; ++j) {
    const double x0 = j - 32;
    const double y0 = y[j];
    const double y1 = y[j + 1];
    const double d0 = d[j];
    const double d1 = d[j + 1];
    const double delta = y1 - y0;
    const double a3 = d1 + d0 - 2 * delta;
    const double a2 = 3 * delta - (2 * d0 + d1);
    // The cubic y0 + d0 u + a2 u^2 + a3 u^3 with u = x - x0, expanded in x
    seg_tab[j].c0 = float(((a2 - x0 * a3) * x0 - d0) * x0 + y0);
    seg_tab[j].c1 = float((3 * a3 * x0 - 2 * a2) * x0 + d0);
    seg_tab[j].c2 = float(a2 - 3 * a3 * x0);
    seg_tab[j].c3 = float(a3);
    coef_tab[0][j] = seg_tab[j].c0;
    coef_tab[1][j] = seg_tab[j].c1;
    coef_tab[2][j] = seg_tab[j].c2;
    coef_tab[3][j] = seg_tab[j].c3;
  }
}

}  // namespace

DistShaper::DistShaper() { init_table(); }

void DistShaper::init_table() {
  // Two instances may be created at once on two threads.
  std::call_once(built_flag, build);
}

float DistShaper::process_sample(float x) {
  // Nearest integer to x + 31.5 (ties to even): the segment floor(x + 32).
  const float t = x + 31.5f;
  if (!(t >= -0.5f)) {
    return below_val;  // Also NaN
  }
  if (t >= 63.5f) {
    return above_val;
  }
  constexpr double round_const = 6755399441055744.0;  // 1.5 * 2^52
  // Adding and subtracting 1.5 * 2^52 leaves t rounded to an integer by the current rounding mode.
  // Example: x = 0.3 gives t = 31.8 and segment 32; x = -32 gives t = -0.5, which rounds to 0; x =
  // 1 gives 32.5, which rounds to 32, the end of segment 32, where it meets segment 33.
  const int i = int((double(t) + round_const) - round_const);
  if (i < 0) {
    return below_val;
  }
  if (i >= NBR_SEG) {
    return above_val;
  }
  const Segment& s = seg_tab[i];

  return ((s.c3 * x + s.c2) * x + s.c1) * x + s.c0;
}

double DistShaper::shape_exact(double x) { return std::atan(x * (pi / 2)) * (2 / pi); }

const float* DistShaper::use_table() {
  static_assert(sizeof(Segment) == 4 * sizeof(float));
  return &seg_tab[0].c0;
}

const float* DistShaper::use_table_by_coef() { return &coef_tab[0][0]; }

float DistShaper::get_below() { return below_val; }

float DistShaper::get_above() { return above_val; }

void DistShaper::get_segment(int index, float coef[4]) {
  // index must be 0 to 63; nothing checks it.
  const Segment& s = seg_tab[index];
  coef[0] = s.c0;
  coef[1] = s.c1;
  coef[2] = s.c2;
  coef[3] = s.c3;
}
