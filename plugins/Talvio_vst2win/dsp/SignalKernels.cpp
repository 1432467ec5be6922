#include "dsp/SignalKernels.h"

#include <cstdint>
#include <numbers>

#include "dsp/DistShaper.h"

// The kernels are written once over GCC's generic vectors and instantiated
// per instruction set through target attributes: each entry point inlines
// its whole body (flatten), so nothing compiled for a wider set is ever
// reached on a processor without it. Vectors wider than the set split into
// several registers. The file is compiled without contraction of a * b + c,
// so that every lane rounds as the scalar code does.

#define SK_INLINE inline __attribute__((always_inline))

namespace {

template <int W>
struct Vec {
  typedef float F __attribute__((vector_size(W * 4)));
  typedef int32_t I __attribute__((vector_size(W * 4)));
  typedef uint32_t U __attribute__((vector_size(W * 4)));
  typedef double D __attribute__((vector_size(W * 4)));  // W / 2 lanes
  typedef int64_t L __attribute__((vector_size(W * 4)));
  // Floats as many as the doubles of D.
  typedef float H __attribute__((vector_size(W * 2)));
};

typedef float v4sf __attribute__((vector_size(16)));

template <class V, class T>
SK_INLINE V splat(T v) {
  return V{} + v;
}

// Vectors from and to arrays of their elements, aligned or not (copies, so
// that no access breaks the aliasing rules; they compile to one move).
template <class V, class T>
SK_INLINE V load(const T* p) {
  V v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

template <class V, class T>
SK_INLINE void store(T* p, V v) {
  __builtin_memcpy(p, &v, sizeof v);
}

SK_INLINE v4sf load_u(const float* p) { return load<v4sf>(p); }

SK_INLINE void store_u(float* p, v4sf v) { store(p, v); }

// The four lane sums of r0 to r3.
SK_INLINE v4sf sum_lanes4(v4sf r0, v4sf r1, v4sf r2, v4sf r3) {
  const v4sf t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5) + __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
  const v4sf t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5) + __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  return __builtin_shufflevector(t0, t1, 0, 1, 4, 5) + __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
}

// Band bank

typedef float v8sf __attribute__((vector_size(32)));

// Each band's window of taps into rows of one sample, eight bands and four
// samples at a time: rows 0-3 and 4-7 share the halves of a register, where
// one transposition per half does both. nbr_octs groups of eight lanes are
// filled.
SK_INLINE void gather_taps(BankLanes& l, int nbr_chn, int nbr_octs, int nbr_spl) {
  for (int chn = 0; chn < nbr_chn; ++chn) {
    for (int oct = 0; oct < nbr_octs; ++oct) {
      const float* const* p = &l.tap_arr[chn][oct * 8];
      const int lane = chn * BankLanes::NBR_LANES + oct * 8;
      for (int pos = 0; pos < nbr_spl; pos += 4) {
        const v8sf t0 = __builtin_shufflevector(load_u(p[0] + pos), load_u(p[4] + pos), 0, 1, 2, 3, 4, 5, 6, 7);
        const v8sf t1 = __builtin_shufflevector(load_u(p[1] + pos), load_u(p[5] + pos), 0, 1, 2, 3, 4, 5, 6, 7);
        const v8sf t2 = __builtin_shufflevector(load_u(p[2] + pos), load_u(p[6] + pos), 0, 1, 2, 3, 4, 5, 6, 7);
        const v8sf t3 = __builtin_shufflevector(load_u(p[3] + pos), load_u(p[7] + pos), 0, 1, 2, 3, 4, 5, 6, 7);
        const v8sf u0 = __builtin_shufflevector(t0, t1, 0, 8, 1, 9, 4, 12, 5, 13);
        const v8sf u1 = __builtin_shufflevector(t0, t1, 2, 10, 3, 11, 6, 14, 7, 15);
        const v8sf u2 = __builtin_shufflevector(t2, t3, 0, 8, 1, 9, 4, 12, 5, 13);
        const v8sf u3 = __builtin_shufflevector(t2, t3, 2, 10, 3, 11, 6, 14, 7, 15);
        store(&l.tap_row[pos][lane], __builtin_shufflevector(u0, u2, 0, 1, 8, 9, 4, 5, 12, 13));
        store(&l.tap_row[pos + 1][lane], __builtin_shufflevector(u0, u2, 2, 3, 10, 11, 6, 7, 14, 15));
        store(&l.tap_row[pos + 2][lane], __builtin_shufflevector(u1, u3, 0, 1, 8, 9, 4, 5, 12, 13));
        store(&l.tap_row[pos + 3][lane], __builtin_shufflevector(u1, u3, 2, 3, 10, 11, 6, 7, 14, 15));
      }
    }
  }
}

// The sixteen lanes of a channel (NG vectors of W) folded to four: with q0
// to q3 its quarters, (q0 + q2) + (q1 + q3), a missing quarter counting as
// zero. Every width adds in this order.
template <int W, int NG>
SK_INLINE v4sf fold4(const typename Vec<W>::F* v) {
  if constexpr (W == 4) {
    if constexpr (NG == 1) return v[0];
    if constexpr (NG == 2) return v[0] + v[1];
    if constexpr (NG == 3) return (v[0] + v[2]) + v[1];
    if constexpr (NG == 4) return (v[0] + v[2]) + (v[1] + v[3]);
  } else if constexpr (W == 8) {
    const v8sf h = NG == 1 ? v[0] : v[0] + v[1];
    return __builtin_shufflevector(h, h, 0, 1, 2, 3) + __builtin_shufflevector(h, h, 4, 5, 6, 7);
  } else {
    const v8sf h = __builtin_shufflevector(v[0], v[0], 0, 1, 2, 3, 4, 5, 6, 7) +
                   __builtin_shufflevector(v[0], v[0], 8, 9, 10, 11, 12, 13, 14, 15);
    return __builtin_shufflevector(h, h, 0, 1, 2, 3) + __builtin_shufflevector(h, h, 4, 5, 6, 7);
  }
}

// The recursion of every section, one sample at a time across the lanes of
// NG vectors per channel; both channels interleave so that their chains of
// dependent operations overlap. With MAIN the last lane of each channel is
// its main low-pass: the bias on the first sample of each pair, its output
// kept out of the band sum and stored on its own.
template <int W, int NCH, int NG, bool MAIN>
SK_INLINE void run_sections(BankLanes& l, int nbr_spl) {
  using V = typename Vec<W>::F;
  using I = typename Vec<W>::I;
  constexpr int NV = NCH * NG;
  constexpr int LANES = BankLanes::NBR_LANES;
  static_assert(!MAIN || NG * W == LANES);
  V b0[NV], b1[NV], b2[NV], a1[NV], a2[NV], x1[NV], x2[NV], y1[NV], y2[NV];
  V g[NG], gs[NG];
#pragma GCC unroll 16
  for (int j = 0; j < NV; ++j) {
    const int chn = j / NG;
    const int ofs = (j % NG) * W;
    b0[j] = load<V>(&l.b0[chn][ofs]);
    b1[j] = load<V>(&l.b1[chn][ofs]);
    b2[j] = load<V>(&l.b2[chn][ofs]);
    a1[j] = load<V>(&l.a1[chn][ofs]);
    a2[j] = load<V>(&l.a2[chn][ofs]);
    x1[j] = load<V>(&l.x1[chn][ofs]);
    x2[j] = load<V>(&l.x2[chn][ofs]);
    y1[j] = load<V>(&l.y1[chn][ofs]);
    y2[j] = load<V>(&l.y2[chn][ofs]);
  }
#pragma GCC unroll 16
  for (int k = 0; k < NG; ++k) {
    g[k] = load<V>(&l.gain[k * W]);
    gs[k] = load<V>(&l.gain_step[k * W]);
  }
  I last_lane{};
  last_lane[W - 1] = -1;
  const int pair_start = MAIN ? l.main_pair_start : 0;
  const int pair_end = pair_start + ((nbr_spl - pair_start) & ~1);
  float* main_out_arr[NCH];
  for (int chn = 0; chn < NCH; ++chn) main_out_arr[chn] = l.main_out_arr[chn];

  for (int pos = 0; pos < nbr_spl; ++pos) {
    const float* in_ptr = l.tap_row[pos];
    const bool bias_flag = MAIN && pos >= pair_start && pos < pair_end && ((pos - pair_start) & 1) == 0;
    V out[NV];
#pragma GCC unroll 16
    for (int j = 0; j < NV; ++j) {
      const int lane = (j / NG) * LANES + (j % NG) * W;
      const bool main_vec = MAIN && j % NG == NG - 1;
      const V x = load<V>(in_ptr + lane);
      V f = b0[j] * x;
      if (main_vec && bias_flag) f = last_lane ? f + 1e-20f : f;
      // As Biquad: b1 x[n-1] + b2 x[n-2] + b0 x - (a1 y[n-1] + a2 y[n-2])
      const V y = b1[j] * x1[j] + b2[j] * x2[j] + f - (a1[j] * y1[j] + a2[j] * y2[j]);
      x2[j] = x1[j];
      x1[j] = x;
      y2[j] = y1[j];
      y1[j] = y;
      out[j] = g[j % NG] * y;
      if (main_vec) {
        out[j] = last_lane ? V{} : out[j];
        main_out_arr[j / NG][pos] = y[W - 1];
      }
    }
#pragma GCC unroll 2
    for (int chn = 0; chn < NCH; ++chn) store(&l.part_row[pos][chn * 4], fold4<W, NG>(out + chn * NG));
#pragma GCC unroll 16
    for (int k = 0; k < NG; ++k) g[k] += gs[k];
  }

#pragma GCC unroll 16
  for (int j = 0; j < NV; ++j) {
    const int chn = j / NG;
    const int ofs = (j % NG) * W;
    store(&l.x1[chn][ofs], x1[j]);
    store(&l.x2[chn][ofs], x2[j]);
    store(&l.y1[chn][ofs], y1[j]);
    store(&l.y2[chn][ofs], y2[j]);
  }
#pragma GCC unroll 16
  for (int k = 0; k < NG; ++k) store(&l.gain[k * W], g[k]);
}

// Per sample the sum of a channel's four partial sums, pairwise.
SK_INLINE void sum_bands(BankLanes& l, float* const* dst_arr, int nbr_chn, int nbr_spl) {
  for (int chn = 0; chn < nbr_chn; ++chn) {
    float* dst_ptr = dst_arr[chn];
    for (int pos = 0; pos < nbr_spl; pos += 4) {
      const v4sf sum = sum_lanes4(load<v4sf>(&l.part_row[pos][chn * 4]), load<v4sf>(&l.part_row[pos + 1][chn * 4]),
                                  load<v4sf>(&l.part_row[pos + 2][chn * 4]),
                                  load<v4sf>(&l.part_row[pos + 3][chn * 4]));
      if (pos + 4 <= nbr_spl) {
        store_u(dst_ptr + pos, sum);
      } else {
        for (int i = 0; pos + i < nbr_spl; ++i) dst_ptr[pos + i] = sum[i];
      }
    }
  }
}

template <int W, int NCH, int NG, bool MAIN>
SK_INLINE void run_bank_n(BankLanes& l, float* const* dst_arr, int nbr_spl) {
  gather_taps(l, NCH, (NG * W + 7) / 8, nbr_spl);
  run_sections<W, NCH, NG, MAIN>(l, nbr_spl);
  sum_bands(l, dst_arr, NCH, nbr_spl);
}

template <int W, int NCH>
SK_INLINE void run_bank_chn(BankLanes& l, float* const* dst_arr, int nbr_bands, int nbr_spl) {
  constexpr int NG_ALL = BankLanes::NBR_LANES / W;
  if (l.main_flag) {
    run_bank_n<W, NCH, NG_ALL, true>(l, dst_arr, nbr_spl);
    return;
  }
  const int nbr_vec = (nbr_bands + W - 1) / W;
  if constexpr (W == 16) {
    run_bank_n<W, NCH, 1, false>(l, dst_arr, nbr_spl);
  } else if constexpr (W == 8) {
    if (nbr_vec <= 1) {
      run_bank_n<W, NCH, 1, false>(l, dst_arr, nbr_spl);
    } else {
      run_bank_n<W, NCH, 2, false>(l, dst_arr, nbr_spl);
    }
  } else {
    switch (nbr_vec) {
      case 1:
        run_bank_n<W, NCH, 1, false>(l, dst_arr, nbr_spl);
        break;
      case 2:
        run_bank_n<W, NCH, 2, false>(l, dst_arr, nbr_spl);
        break;
      case 3:
        run_bank_n<W, NCH, 3, false>(l, dst_arr, nbr_spl);
        break;
      default:
        run_bank_n<W, NCH, 4, false>(l, dst_arr, nbr_spl);
        break;
    }
  }
}

template <int W>
SK_INLINE void run_bank(BankLanes& l, float* const* dst_arr, int nbr_chn, int nbr_bands, int nbr_spl) {
  if (nbr_chn == 2) {
    run_bank_chn<W, 2>(l, dst_arr, nbr_bands, nbr_spl);
  } else {
    run_bank_chn<W, 1>(l, dst_arr, nbr_bands, nbr_spl);
  }
}

// Delay line

constexpr uint32_t lcg_mul = 1103515245u;
constexpr uint32_t lcg_add = 12345u;

// The generator's k steps as one: x -> mul x + add (mod 2^32; the mod 2^31
// of each step can wait until the end).
struct LcgJump {
  uint32_t mul = 1;
  uint32_t add = 0;
  constexpr explicit LcgJump(int k) {
    for (int i = 0; i < k; ++i) {
      mul *= lcg_mul;
      add = add * lcg_mul + lcg_add;
    }
  }
};

// dst = a + b over n floats.
template <int W>
SK_INLINE void add_arrays(float* dst, const float* a, const float* b, int n) {
  using F = typename Vec<W>::F;
  int i = 0;
  for (; i + W <= n; i += W) {
    store(dst + i, load<F>(a + i) + load<F>(b + i));
  }
  for (; i < n; ++i) dst[i] = a[i] + b[i];
}

template <int W>
SK_INLINE void write_delay_n(float* line_0, float* line_1, const float* src_0, const float* src_1, int nbr_spl,
                             int pos, int len, uint32_t& seed) {
  using F = typename Vec<W>::F;
  using U = typename Vec<W>::U;
  constexpr uint32_t mask = 0x7FFFFFFFu;
  constexpr LcgJump jump(W);
  alignas(64) float dither[BankLanes::MAX_BLOCK];
  U x;
  uint32_t s = seed;
  for (int k = 0; k < W; ++k) {
    s = (s * lcg_mul + lcg_add) & mask;
    x[k] = s;
  }
  for (int i = 0; i < nbr_spl; i += W) {
    if (i + W >= nbr_spl) seed = x[nbr_spl - 1 - i];
    store(dither + i, (x & 0x10000u) != 0 ? splat<F>(1e-20f) : splat<F>(-1e-20f));
    x = (x * jump.mul + jump.add) & mask;
  }

  const int len_1 = nbr_spl < len - pos ? nbr_spl : len - pos;
  add_arrays<W>(line_0 + pos, src_0, dither, len_1);
  add_arrays<W>(line_0, src_0 + len_1, dither + len_1, nbr_spl - len_1);
  if (line_1 != nullptr) {
    add_arrays<W>(line_1 + pos, src_1, dither, len_1);
    add_arrays<W>(line_1, src_1 + len_1, dither + len_1, nbr_spl - len_1);
  }
}

// Main low-passes

// As Biquad's paired loop with the bias: the sample standing alone before
// the pairs and after them goes without it, the first of each pair with it.
SK_INLINE void run_main_pair_n(float* dst_0, float* dst_1, const float* src_0, const float* src_1, int nbr_spl,
                               const float coef_arr[2][5], float hist_arr[2][4], int pair_start) {
  auto lanes = [](float a, float b) { return v4sf{a, b, 0, 0}; };
  const v4sf b0 = lanes(coef_arr[0][0], coef_arr[1][0]);
  const v4sf b1 = lanes(coef_arr[0][1], coef_arr[1][1]);
  const v4sf b2 = lanes(coef_arr[0][2], coef_arr[1][2]);
  const v4sf a1 = lanes(coef_arr[0][3], coef_arr[1][3]);
  const v4sf a2 = lanes(coef_arr[0][4], coef_arr[1][4]);
  v4sf x1 = lanes(hist_arr[0][0], hist_arr[1][0]);
  v4sf x2 = lanes(hist_arr[0][1], hist_arr[1][1]);
  v4sf y1 = lanes(hist_arr[0][2], hist_arr[1][2]);
  v4sf y2 = lanes(hist_arr[0][3], hist_arr[1][3]);
  auto step = [&](int i, bool bias) __attribute__((always_inline)) {
    const v4sf x = lanes(src_0[i], src_1[i]);
    const v4sf f = bias ? b0 * x + 1e-20f : b0 * x;
    const v4sf y = b1 * x1 + b2 * x2 + f - (a1 * y1 + a2 * y2);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    dst_0[i] = y[0];
    dst_1[i] = y[1];
  };
  int pos = 0;
  if (pair_start == 1 && nbr_spl > 0) step(pos++, false);
  const int pair_end = pos + ((nbr_spl - pos) & ~1);
  for (; pos < pair_end; pos += 2) {
    step(pos, true);
    step(pos + 1, false);
  }
  if (pos < nbr_spl) step(pos, false);
  for (int chn = 0; chn < 2; ++chn) {
    hist_arr[chn][0] = x1[chn];
    hist_arr[chn][1] = x2[chn];
    hist_arr[chn][2] = y1[chn];
    hist_arr[chn][3] = y2[chn];
  }
}

// Band designs

// The tangent in double precision: the argument reduced by multiples of
// pi/4 (subtracted in three parts), then a rational approximation of degree
// 2/4 in z^2 (the classic minimax one); 1/tan is taken on the odd octants.
// Answers 1/tan(x), which is what the transform needs.
template <int W>
SK_INLINE typename Vec<W>::D cot_v(typename Vec<W>::D x) {
  using VD = typename Vec<W>::D;
  using L = typename Vec<W>::L;
  constexpr double p0 = -1.30936939181383777646e4;
  constexpr double p1 = 1.15351664838587416140e6;
  constexpr double p2 = -1.79565251976484877988e7;
  constexpr double q1 = 1.36812963470692954678e4;
  constexpr double q2 = -1.32089234440210967447e6;
  constexpr double q3 = 2.50083801823357915839e7;
  constexpr double q4 = -5.38695755929454629881e7;
  constexpr double dp1 = 7.853981554508209228515625e-1;
  constexpr double dp2 = 7.94662735614792836714e-9;
  constexpr double dp3 = 3.06161699786838294307e-17;

  const VD zero{};
  const VD a = x < zero ? -x : x;
  L j = __builtin_convertvector(a * (4 / std::numbers::pi), L);
  j += j & 1;
  const VD y = __builtin_convertvector(j, VD);
  const VD z = ((a - y * dp1) - y * dp2) - y * dp3;
  const VD zz = z * z;
  const VD p = (p0 * zz + p1) * zz + p2;
  const VD q = (((zz + q1) * zz + q2) * zz + q3) * zz + q4;
  const VD t_small = zz > 1e-14 ? z + z * (zz * p / q) : z;
  // On the odd octants tan = -1 / t_small.
  const VD cot = (j & 2) != 0 ? -t_small : splat<VD>(1.0) / t_small;
  return x < zero ? -cot : cot;
}

template <int W>
SK_INLINE void design_band_pass_n(BankLanes& l, int nbr_bands) {
  using VD = typename Vec<W>::D;
  using H = typename Vec<W>::H;
  constexpr int WD = W / 2;
  for (int pos = 0; pos < nbr_bands; pos += WD) {
    auto in = [&](int index) { return load<H>(&l.design_in[index][pos]); };
    const H freq = in(BankLanes::D_FREQ);
    const H q = in(BankLanes::D_Q);
    const H reso = in(BankLanes::D_RESO);
    const H fs = in(BankLanes::D_FS);
    // As ShapedBiquad::update: N = (0, reso / q, 0), D = (1, 1 / q, 1)
    const VD n0{};
    const VD n1 = __builtin_convertvector(reso / q, VD);
    const VD n2{};
    const VD d0 = splat<VD>(1.0);
    const VD d1 = __builtin_convertvector(1.0f / q, VD);
    const VD d2 = splat<VD>(1.0);
    // As BiquadS::transform_s_to_z
    const VD w = std::numbers::pi * __builtin_convertvector(freq, VD) / __builtin_convertvector(fs, VD);
    const VD k = cot_v<W>(w);
    const VD k2 = k * k;
    const VD d = d0 + d1 * k + d2 * k2;
    auto out = [&](int index, VD v) { store(&l.design_out[index][pos], __builtin_convertvector(v, H)); };
    out(0, (n0 + n1 * k + n2 * k2) / d);
    out(1, 2 * (n0 - n2 * k2) / d);
    out(2, (n0 - n1 * k + n2 * k2) / d);
    out(3, 2 * (d0 - d2 * k2) / d);
    out(4, (d0 - d1 * k + d2 * k2) / d);
  }
}

// Distortion curves

// The arctangent in double precision: the argument reduced to |r| <= tan
// (pi/8) through the identities for 1/x and (x - 1)/(x + 1), then a rational
// approximation of degree 4/5 in r^2 (the classic minimax one).
template <class VD>
SK_INLINE VD atan_v(VD x) {
  constexpr double p0 = -8.750608600031904122785e-01;
  constexpr double p1 = -1.615753718733365076637e+01;
  constexpr double p2 = -7.500855792314704667340e+01;
  constexpr double p3 = -1.228866684490136173410e+02;
  constexpr double p4 = -6.485021904942025371773e+01;
  constexpr double q0 = +2.485846490142306297962e+01;
  constexpr double q1 = +1.650270098316988542046e+02;
  constexpr double q2 = +4.328810604912902668951e+02;
  constexpr double q3 = +4.853903996359136964868e+02;
  constexpr double q4 = +1.945506571482613964425e+02;
  constexpr double tan_3pi_8 = 2.41421356237309504880;
  // The part of pi/2 below double precision.
  constexpr double more_bits = 6.123233995736765886130e-17;

  const VD zero{};
  const VD one = splat<VD>(1.0);
  const VD a = x < zero ? -x : x;
  const auto big = a > tan_3pi_8;
  const auto mid = a > 0.66;
  const VD num = big ? -one : (mid ? a - one : a);
  const VD den = big ? a : (mid ? a + one : one);
  const VD base = big ? splat<VD>(std::numbers::pi / 2) : (mid ? splat<VD>(std::numbers::pi / 4) : zero);
  const VD extra = big ? splat<VD>(more_bits) : (mid ? splat<VD>(0.5 * more_bits) : zero);
  const VD r = num / den;
  const VD z = r * r;
  const VD p = (((p0 * z + p1) * z + p2) * z + p3) * z + p4;
  const VD q = ((((z + q0) * z + q1) * z + q2) * z + q3) * z + q4;
  const VD t = r * (z * p / q) + r;
  const VD y = base + (t + extra);
  return x < zero ? -y : y;
}

// dst (=, +=) float (atan (src drive pi/2) 2/pi), as DistShaper::shape_exact
// on a double.
template <int W, bool ADD>
SK_INLINE void shape_exact_n(float* dst, const float* src, int nbr_spl, double drive) {
  using VD = typename Vec<W>::D;
  using FD = typename Vec<W>::H;
  constexpr int WD = W / 2;
  const double half_pi = std::numbers::pi / 2;
  const double two_by_pi = 2 / std::numbers::pi;
  int pos = 0;
  for (; pos + WD <= nbr_spl; pos += WD) {
    const FD x = load<FD>(src + pos);
    const VD xd = __builtin_convertvector(x, VD) * drive;
    FD y = __builtin_convertvector(atan_v(xd * half_pi) * two_by_pi, FD);
    if (ADD) y += load<FD>(dst + pos);
    store(dst + pos, y);
  }
  if (pos < nbr_spl) {
    FD x{};
    for (int i = 0; pos + i < nbr_spl; ++i) x[i] = src[pos + i];
    const VD xd = __builtin_convertvector(x, VD) * drive;
    const FD y = __builtin_convertvector(atan_v(xd * half_pi) * two_by_pi, FD);
    for (int i = 0; pos + i < nbr_spl; ++i) {
      if (ADD) {
        dst[pos + i] += y[i];
      } else {
        dst[pos + i] = y[i];
      }
    }
  }
}

// Coefficient k of segment seg in each lane. Where the set has a permute of
// variable lanes (from avx2 on), the 64 entries are looked up in registers;
// the baseline loads lane by lane.
template <int W>
struct TableLookup {
  using F = typename Vec<W>::F;
  using I = typename Vec<W>::I;
  static constexpr int NBR_REG = DistShaper::NBR_SEG / W;
  F reg[4][NBR_REG];
  const float* tab;

  SK_INLINE explicit TableLookup(const float* tab_by_coef) : tab(tab_by_coef) {
    if constexpr (W >= 8) {
      for (int k = 0; k < 4; ++k) {
        for (int r = 0; r < NBR_REG; ++r) reg[k][r] = load<F>(tab_by_coef + k * DistShaper::NBR_SEG + r * W);
      }
    }
  }

  SK_INLINE F get(int k, I seg) const {
    if constexpr (W >= 8) {
      // Pairs of registers hold 2 W entries; the pair is chosen by the high
      // bits of the segment.
      const I low = seg & (2 * W - 1);
      F v = __builtin_shuffle(reg[k][0], reg[k][1], low);
      for (int pair = 1; pair < NBR_REG / 2; ++pair) {
        const F other = __builtin_shuffle(reg[k][2 * pair], reg[k][2 * pair + 1], low);
        v = (seg >> (W == 8 ? 4 : 5)) == pair ? other : v;
      }
      return v;
    } else {
      F v;
      for (int lane = 0; lane < W; ++lane) v[lane] = tab[k * DistShaper::NBR_SEG + seg[lane]];
      return v;
    }
  }
};

// As DistShaper::process_sample, W samples at a time.
template <int W>
SK_INLINE typename Vec<W>::F shape_table_v(typename Vec<W>::F x, const TableLookup<W>& lookup, float below,
                                           float above) {
  using F = typename Vec<W>::F;
  using I = typename Vec<W>::I;
  const F t = x + 31.5f;
  const I below_mask = ~(t >= -0.5f);  // Also NaN
  const I above_mask = t >= 63.5f;
  // Nearest integer, ties to even: exact here since |t| < 2^22 where the
  // segment is used.
  constexpr float round_const = 12582912.0f;  // 1.5 * 2^23
  const F t_lim = (below_mask | above_mask) != 0 ? F{} : t;
  const I i = __builtin_convertvector((t_lim + round_const) - round_const, I);
  const I seg = i < 0 ? I{} : (i > DistShaper::NBR_SEG - 1 ? splat<I>(DistShaper::NBR_SEG - 1) : i);
  const F c0 = lookup.get(0, seg);
  const F c1 = lookup.get(1, seg);
  const F c2 = lookup.get(2, seg);
  const F c3 = lookup.get(3, seg);
  const F y = ((c3 * x + c2) * x + c1) * x + c0;
  return below_mask != 0 ? splat<F>(below) : (above_mask != 0 ? splat<F>(above) : y);
}

template <int W>
SK_INLINE void shape_table_n(float* dst, const float* src, int nbr_spl, float drive) {
  using F = typename Vec<W>::F;
  const TableLookup<W> lookup(DistShaper::use_table_by_coef());
  const float below = DistShaper::get_below();
  const float above = DistShaper::get_above();
  int pos = 0;
  for (; pos + W <= nbr_spl; pos += W) {
    const F x = drive * load<F>(src + pos);
    store(dst + pos, shape_table_v<W>(x, lookup, below, above));
  }
  if (pos < nbr_spl) {
    F x{};
    for (int i = 0; pos + i < nbr_spl; ++i) x[i] = drive * src[pos + i];
    const F y = shape_table_v<W>(x, lookup, below, above);
    for (int i = 0; pos + i < nbr_spl; ++i) dst[pos + i] = y[i];
  }
}

// Entry points, one set per instruction set.

#define SK_DEFINE_SET(SUFFIX, ATTR, W)                                                                         \
  ATTR void run_bank_##SUFFIX(BankLanes& l, float* const* dst_arr, int nbr_chn, int nbr_bands, int nbr_spl) { \
    run_bank<W>(l, dst_arr, nbr_chn, nbr_bands, nbr_spl);                                                     \
  }                                                                                                            \
  ATTR void write_delay_##SUFFIX(float* line_0, float* line_1, const float* src_0, const float* src_1, int nbr_spl, \
                                 int pos, int len, uint32_t& seed) {                                             \
    write_delay_n<W>(line_0, line_1, src_0, src_1, nbr_spl, pos, len, seed);                                    \
  }                                                                                                            \
  ATTR void run_main_pair_##SUFFIX(float* dst_0, float* dst_1, const float* src_0, const float* src_1,         \
                                   int nbr_spl, const float coef_arr[2][5], float hist_arr[2][4],              \
                                   int pair_start) {                                                           \
    run_main_pair_n(dst_0, dst_1, src_0, src_1, nbr_spl, coef_arr, hist_arr, pair_start);                       \
  }                                                                                                            \
  ATTR void design_band_pass_##SUFFIX(BankLanes& l, int nbr_bands) { design_band_pass_n<W>(l, nbr_bands); }      \
  ATTR void shape_exact_##SUFFIX(float* dst, const float* src, int nbr_spl, double drive) {                  \
    shape_exact_n<W, false>(dst, src, nbr_spl, drive);                                                         \
  }                                                                                                            \
  ATTR void shape_exact_add_##SUFFIX(float* dst, const float* src, int nbr_spl, double drive) {              \
    shape_exact_n<W, true>(dst, src, nbr_spl, drive);                                                          \
  }                                                                                                            \
  ATTR void shape_table_##SUFFIX(float* dst, const float* src, int nbr_spl, float drive) {                   \
    shape_table_n<W>(dst, src, nbr_spl, drive);                                                                \
  }                                                                                                            \
  const SignalKernels set_##SUFFIX = {#SUFFIX,                                                                 \
                                      run_bank_##SUFFIX,                                                       \
                                      write_delay_##SUFFIX,                                                    \
                                      run_main_pair_##SUFFIX,                                                  \
                                      design_band_pass_##SUFFIX,                                               \
                                      shape_exact_##SUFFIX,                                                    \
                                      shape_exact_add_##SUFFIX,                                                \
                                      shape_table_##SUFFIX};

SK_DEFINE_SET(sse2, __attribute__((flatten)), 4)
SK_DEFINE_SET(avx2, __attribute__((target("avx2"), flatten)), 8)
SK_DEFINE_SET(avx512, __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"), flatten)), 16)

bool runs_avx2() { return __builtin_cpu_supports("avx2"); }

// The extensions every AVX-512 processor since the first server ones has,
// among them the moves between mask and vector registers.
bool runs_avx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
}

const SignalKernels* choose() {
  __builtin_cpu_init();
  if (runs_avx512()) return &set_avx512;
  if (runs_avx2()) return &set_avx2;
  return &set_sse2;
}

}  // namespace

const SignalKernels& SignalKernels::best() {
  static const SignalKernels* const chosen_ptr = choose();
  return *chosen_ptr;
}

namespace {

// Chosen while the library loads, before any audio can run.
const SignalKernels& chosen_at_load = SignalKernels::best();

}  // namespace

std::vector<const SignalKernels*> SignalKernels::supported() {
  __builtin_cpu_init();
  std::vector<const SignalKernels*> sets = {&set_sse2};
  if (runs_avx2()) sets.push_back(&set_avx2);
  if (runs_avx512()) sets.push_back(&set_avx512);
  return sets;
}
