/*
 * Implements the BufMix kernels by pairing a small element functor, which does the work for one
 * index i, with a loop that feeds it its gain. The loops are each for a constant, ramp for a
 * linear slope and autog to pick between them, plus two-gain and matrix versions of these. Macros
 * stamp out the public families, so one element serves the plain, _gain, _ramp and _auto forms.
 * Kernels without a gain, such as clear, the memmove copies, mult and sum_diff, are written out
 * directly.
 */
#include "dsp/BufMix.h"

#include <cstring>

#include "dsp/Prefetch.h"

// Every kernel is one element operation run by one of the gain loops below.
// An element is called as e (i, g) with a float gain, or with One, which
// leaves the sample untouched (the plain forms).

namespace {

// Stands in for a gain of exactly 1: g * x with g of type One returns x, so the plain forms reuse
// the gain elements without a multiply.
struct One {};
inline float operator*(One, float x) { return x; }

template <class G, class E>
inline void each(int32_t n, G g, E e) {
  for (int32_t i = 0; i < n; ++i) {
    e(i, g);
  }
}

template <class E>
inline void ramp(int32_t n, float g_beg, float g_end, E e) {
  // The step is found once and added after each sample, so the last gain is g_beg + (n - 1) s up
  // to rounding. For n = 4 going from 0 to 1, s = 0.25 and the gains are 0, 0.25, 0.5 and 0.75,
  // leaving 1 for the next block. n is the divisor, so it must not be 0.
  const float s = (g_end - g_beg) / n;
  float g = g_beg;
  for (int32_t i = 0; i < n; ++i) {
    e(i, g);
    g += s;
  }
}

template <class E>
inline void autog(int32_t n, float g_beg, float g_end, E e) {
  // When the gains match exactly, ramp would step by 0, so this branch only saves the per-sample
  // add; any difference, however small, takes the ramp.
  if (g_end == g_beg) {
    each(n, g_beg, e);
  } else {
    ramp(n, g_beg, g_end, e);
  }
}

// Two gains, one per destination.
template <class E>
inline void each2(int32_t n, float g0, float g1, E e) {
  for (int32_t i = 0; i < n; ++i) {
    e(i, g0, g1);
  }
}

template <class E>
inline void ramp2(int32_t n, float g0_beg, float g1_beg, float g0_end, float g1_end, E e) {
  // The reciprocal of n is taken once and multiplied into both steps, so a ramp2 step can differ
  // in its last bit from the quotient ramp computes.
  const float inv_n = 1.f / n;
  const float s0 = (g0_end - g0_beg) * inv_n;
  const float s1 = (g1_end - g1_beg) * inv_n;
  float g0 = g0_beg;
  float g1 = g1_beg;
  for (int32_t i = 0; i < n; ++i) {
    e(i, g0, g1);
    g0 += s0;
    g1 += s1;
  }
}

template <class E>
inline void auto2(int32_t n, float g0_beg, float g1_beg, float g0_end, float g1_end, E e) {
  // Takes the constant loop only if neither gain moves; if one gain ramps, both run through ramp2,
  // the still one with a step of 0.
  if (g0_end == g0_beg && g1_end == g1_beg) {
    each2(n, g0_beg, g1_beg, e);
  } else {
    ramp2(n, g0_beg, g1_beg, g0_end, g1_end, e);
  }
}

template <class E>
inline void ramp_m(int32_t n, const MixMatrix& m_beg, const MixMatrix& m_end, E e) {
  // The per-sample step is (m_end - m_beg) times 1 / n, formed with MixMatrix's own operators. The
  // running copy m gets that step added after each sample, so the matrix ramps the same way the
  // scalar gains do.
  MixMatrix s(m_end);
  s -= m_beg;
  s *= 1.f / n;
  MixMatrix m(m_beg);
  for (int32_t i = 0; i < n; ++i) {
    e(i, m);
    m += s;
  }
}

template <class E>
inline void auto_m(int32_t n, const MixMatrix& m_beg, const MixMatrix& m_end, E e) {
  // The constant loop needs the whole matrix equal under MixMatrix's ==; it then passes m_beg to
  // every call.
  if (m_end == m_beg) {
    each(n, m_beg, e);
  } else {
    ramp_m(n, m_beg, m_end, e);
  }
}

// Elements
#define BUFMIX_ELEM(Name, members, ...)            \
  struct Name {                                    \
    BUFMIX_UNPAREN members template <class G>      \
    inline void operator()(int32_t i, G g) const { \
      __VA_ARGS__;                                 \
    }                                              \
  };
// Strips the parentheses around a member or parameter list, so a list holding commas and
// semicolons passes through another macro as one argument.
#define BUFMIX_UNPAREN(...) __VA_ARGS__

// Each element is an aggregate whose pointers are set in order by Elem{...} in the family macros,
// so argument order there must follow member order here. Its operator() is templated on G, so it
// takes a float gain or One. Elements that read an interleaved array, including those that add
// into it, call prefetch_nta 16 floats (eight frames) ahead. Two-output elements with one source
// compute v first, so a destination may share the source's array.
BUFMIX_ELEM(Scale1, (float* b;), b[i] = g * b[i])
BUFMIX_ELEM(Scale2, (float* b0; float* b1;), b0[i] = g * b0[i]; b1[i] = g * b1[i])
BUFMIX_ELEM(Copy11, (float* d; const float* s;), d[i] = g * s[i])
BUFMIX_ELEM(Copy12, (float* d0; float* d1; const float* s;), const float v = g * s[i]; d0[i] = v; d1[i] = v)
BUFMIX_ELEM(Copy21, (float* d; const float* s0; const float* s1;), d[i] = g * (s0[i] + s1[i]))
BUFMIX_ELEM(Copy22, (float* d0; float* d1; const float* s0; const float* s1;), d0[i] = g * s0[i]; d1[i] = g * s1[i])
BUFMIX_ELEM(Xfade, (float* d; const float* s0; const float* s1;), d[i] = s0[i] + g * (s1[i] - s0[i]))
BUFMIX_ELEM(Copy12i, (float* a; const float* s;), const float v = g * s[i]; a[2 * i] = v; a[2 * i + 1] = v)
BUFMIX_ELEM(Copy22i, (float* a; const float* s0; const float* s1;), a[2 * i] = g * s0[i]; a[2 * i + 1] = g * s1[i])
BUFMIX_ELEM(Copy2i1, (float* d; const float* a;), prefetch_nta(a + 2 * i + 16); d[i] = g * (a[2 * i] + a[2 * i + 1]))
BUFMIX_ELEM(Copy2i2, (float* d0; float* d1; const float* a;), prefetch_nta(a + 2 * i + 16); const float l = a[2 * i];
            const float r = a[2 * i + 1]; d0[i] = g * l; d1[i] = g * r)
BUFMIX_ELEM(Mix11, (float* d; const float* s;), d[i] += g * s[i])
BUFMIX_ELEM(Mix12, (float* d0; float* d1; const float* s;), const float v = g * s[i]; d0[i] += v; d1[i] += v)
BUFMIX_ELEM(Mix21, (float* d; const float* s0; const float* s1;), d[i] += g * (s0[i] + s1[i]))
BUFMIX_ELEM(Mix22, (float* d0; float* d1; const float* s0; const float* s1;), d0[i] += g * s0[i]; d1[i] += g * s1[i])
BUFMIX_ELEM(Mix12i, (float* a; const float* s;), prefetch_nta(a + 2 * i + 16); const float v = g * s[i]; a[2 * i] += v;
            a[2 * i + 1] += v)
BUFMIX_ELEM(Mix22i, (float* a; const float* s0; const float* s1;), prefetch_nta(a + 2 * i + 16); a[2 * i] += g * s0[i];
            a[2 * i + 1] += g * s1[i])
BUFMIX_ELEM(Mix2i1, (float* d; const float* a;), prefetch_nta(a + 2 * i + 16); d[i] += g * (a[2 * i] + a[2 * i + 1]))
BUFMIX_ELEM(Mix2i2, (float* d0; float* d1; const float* a;), prefetch_nta(a + 2 * i + 16); const float l = a[2 * i];
            const float r = a[2 * i + 1]; d0[i] += g * l; d1[i] += g * r)
BUFMIX_ELEM(Fill, (float* b;), b[i] = g)

#undef BUFMIX_ELEM

// Stores (ADD false) or adds (ADD true).
template <bool ADD>
inline void put(float& d, float v) {
  // ADD is a template constant, so each instance keeps only one branch.
  if (ADD) {
    d += v;
  } else {
    d = v;
  }
}

// The sample is read once and sent to d0 with g0 and to d1 with g1. Member order must match
// Elem{dst0, dst1, src} in BUFMIX_PAN.
template <bool ADD>
struct Pan12 {
  float* d0;
  float* d1;
  const float* s;
  inline void operator()(int32_t i, float g0, float g1) const {
    const float v = s[i];
    put<ADD>(d0[i], g0 * v);
    put<ADD>(d1[i], g1 * v);
  }
};

template <bool ADD>
struct Matrix22 {
  float* d0;
  float* d1;
  const float* s0;
  const float* s1;
  inline void operator()(int32_t i, const MixMatrix& m) const {
    // Both inputs are read before either output is written, so the kernel can run in place with
    // dst0 == src0 and dst1 == src1. Entries 0 and 1 weight src0, while 2 and 3 weight src1: m =
    // (0, 1, 1, 0) gives dst0 = r and dst1 = l, a channel swap.
    const float l = s0[i];
    const float r = s1[i];
    put<ADD>(d0[i], m.get(0) * l + m.get(2) * r);
    put<ADD>(d1[i], m.get(1) * l + m.get(3) * r);
  }
};

}  // namespace

// One gain family: name_gain, name_ramp, name_auto (and the plain name).
#define BUFMIX_GAIN3(name, Elem, params, ...)                                                            \
  void BufMix::name##_gain(BUFMIX_UNPAREN params, int32_t n, float g) { each(n, g, Elem{__VA_ARGS__}); } \
  void BufMix::name##_ramp(BUFMIX_UNPAREN params, int32_t n, float g_beg, float g_end) {                 \
    ramp(n, g_beg, g_end, Elem{__VA_ARGS__});                                                            \
  }                                                                                                      \
  void BufMix::name##_auto(BUFMIX_UNPAREN params, int32_t n, float g_beg, float g_end) {                 \
    autog(n, g_beg, g_end, Elem{__VA_ARGS__});                                                           \
  }
// Adds a plain form on top of the three gain forms by passing One as the gain.
#define BUFMIX_GAIN4(name, Elem, params, ...)                                                \
  void BufMix::name(BUFMIX_UNPAREN params, int32_t n) { each(n, One{}, Elem{__VA_ARGS__}); } \
  BUFMIX_GAIN3(name, Elem, params, __VA_ARGS__)

// scale_1, scale_2, copy_1_1, copy_1_2 and copy_2_2 use BUFMIX_GAIN3 and get no One-based plain
// form. copy_1_2 and copy_2_2 get plain forms below as block copies.
BUFMIX_GAIN3(scale_1, Scale1, (float b[]), b)
BUFMIX_GAIN3(scale_2, Scale2, (float b0[], float b1[]), b0, b1)
BUFMIX_GAIN3(copy_1_1, Copy11, (float d[], const float s[]), d, s)
BUFMIX_GAIN3(copy_1_2, Copy12, (float d0[], float d1[], const float s[]), d0, d1, s)
BUFMIX_GAIN4(copy_2_1, Copy21, (float d[], const float s0[], const float s1[]), d, s0, s1)
BUFMIX_GAIN3(copy_2_2, Copy22, (float d0[], float d1[], const float s0[], const float s1[]), d0, d1, s0, s1)
BUFMIX_GAIN4(copy_1_2i, Copy12i, (float a[], const float s[]), a, s)
BUFMIX_GAIN4(copy_2_2i, Copy22i, (float a[], const float s0[], const float s1[]), a, s0, s1)
BUFMIX_GAIN4(copy_2i_1, Copy2i1, (float d[], const float a[]), d, a)
BUFMIX_GAIN4(copy_2i_2, Copy2i2, (float d0[], float d1[], const float a[]), d0, d1, a)
BUFMIX_GAIN4(mix_1_1, Mix11, (float d[], const float s[]), d, s)
BUFMIX_GAIN4(mix_1_2, Mix12, (float d0[], float d1[], const float s[]), d0, d1, s)
BUFMIX_GAIN4(mix_2_1, Mix21, (float d[], const float s0[], const float s1[]), d, s0, s1)
BUFMIX_GAIN4(mix_2_2, Mix22, (float d0[], float d1[], const float s0[], const float s1[]), d0, d1, s0, s1)
BUFMIX_GAIN4(mix_1_2i, Mix12i, (float a[], const float s[]), a, s)
BUFMIX_GAIN4(mix_2_2i, Mix22i, (float a[], const float s0[], const float s1[]), a, s0, s1)
BUFMIX_GAIN4(mix_2i_1, Mix2i1, (float d[], const float a[]), d, a)
BUFMIX_GAIN4(mix_2i_2, Mix2i2, (float d0[], float d1[], const float a[]), d0, d1, a)

#undef BUFMIX_GAIN4
#undef BUFMIX_GAIN3

// Whole-block copies, which also accept a count of 0.
void BufMix::copy_1_2(float dst0[], float dst1[], const float src[], int32_t n) {
  // memmove permits any overlap between a destination and its source; with n = 0 the length is 0
  // and nothing is copied.
  const size_t len = size_t(n) * sizeof(float);
  std::memmove(dst0, src, len);
  std::memmove(dst1, src, len);
}

void BufMix::copy_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n) {
  const size_t len = size_t(n) * sizeof(float);
  std::memmove(dst0, src0, len);
  std::memmove(dst1, src1, len);
}

// Families whose constant form has no suffix: the cross-fade (one gain), the
// pans (two gains) and the matrices.
#define BUFMIX_XFADE(name, Elem)                                                                                       \
  void BufMix::name(float dst[], const float src0[], const float src1[], int32_t n, float g) {                         \
    each(n, g, Elem{dst, src0, src1});                                                                                 \
  }                                                                                                                    \
  void BufMix::name##_ramp(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end) { \
    ramp(n, g_beg, g_end, Elem{dst, src0, src1});                                                                      \
  }                                                                                                                    \
  void BufMix::name##_auto(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end) { \
    autog(n, g_beg, g_end, Elem{dst, src0, src1});                                                                     \
  }
#define BUFMIX_PAN(name, Elem)                                                                                   \
  void BufMix::name(float dst0[], float dst1[], const float src[], int32_t n, float g0, float g1) {              \
    each2(n, g0, g1, Elem{dst0, dst1, src});                                                                     \
  }                                                                                                              \
  void BufMix::name##_ramp(float dst0[], float dst1[], const float src[], int32_t n, float g0_beg, float g1_beg, \
                           float g0_end, float g1_end) {                                                         \
    ramp2(n, g0_beg, g1_beg, g0_end, g1_end, Elem{dst0, dst1, src});                                             \
  }                                                                                                              \
  void BufMix::name##_auto(float dst0[], float dst1[], const float src[], int32_t n, float g0_beg, float g1_beg, \
                           float g0_end, float g1_end) {                                                         \
    auto2(n, g0_beg, g1_beg, g0_end, g1_end, Elem{dst0, dst1, src});                                             \
  }
#define BUFMIX_MATRIX(name, Elem)                                                                         \
  void BufMix::name(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,        \
                    const MixMatrix& m) {                                                                 \
    each(n, m, Elem{dst0, dst1, src0, src1});                                                             \
  }                                                                                                       \
  void BufMix::name##_ramp(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, \
                           const MixMatrix& m_beg, const MixMatrix& m_end) {                              \
    ramp_m(n, m_beg, m_end, Elem{dst0, dst1, src0, src1});                                                \
  }                                                                                                       \
  void BufMix::name##_auto(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, \
                           const MixMatrix& m_beg, const MixMatrix& m_end) {                              \
    auto_m(n, m_beg, m_end, Elem{dst0, dst1, src0, src1});                                                \
  }

BUFMIX_XFADE(xfade, Xfade)
BUFMIX_PAN(pan_1_2, Pan12<false>)
BUFMIX_PAN(mix_pan_1_2, Pan12<true>)
BUFMIX_MATRIX(matrix_2_2, Matrix22<false>)
BUFMIX_MATRIX(mix_matrix_2_2, Matrix22<true>)

#undef BUFMIX_MATRIX
#undef BUFMIX_PAN
#undef BUFMIX_XFADE

void BufMix::mult_1_1(float dst[], const float src[], int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    dst[i] *= src[i];
  }
}

void BufMix::mult_1_2(float dst0[], float dst1[], const float src[], int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    dst0[i] *= src[i];
    dst1[i] *= src[i];
  }
}

void BufMix::mult_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    dst0[i] *= src0[i];
    dst1[i] *= src1[i];
  }
}

// An all-zero byte pattern is 0.0f for IEEE 754 floats, so one memset clears the block; n = 0
// writes nothing.
void BufMix::clear(float buf[], int32_t n) { std::memset(buf, 0, size_t(n) * sizeof(float)); }

// Fill ignores the old contents and writes the gain itself. fill_ramp with v_beg 0, v_end 1 and n
// = 4 therefore writes 0, 0.25, 0.5 and 0.75.
void BufMix::fill(float buf[], int32_t n, float v) { each(n, v, Fill{buf}); }

void BufMix::fill_ramp(float buf[], int32_t n, float v_beg, float v_end) { ramp(n, v_beg, v_end, Fill{buf}); }

void BufMix::fill_auto(float buf[], int32_t n, float v_beg, float v_end) { autog(n, v_beg, v_end, Fill{buf}); }

void BufMix::add_dc_1(float buf[], int32_t n, float v) {
  for (int32_t i = 0; i < n; ++i) {
    buf[i] += v;
  }
}

void BufMix::add_dc_2(float buf0[], float buf1[], int32_t n, float v) {
  for (int32_t i = 0; i < n; ++i) {
    buf0[i] += v;
    buf1[i] += v;
  }
}

void BufMix::sum_diff(float buf0[], float buf1[], int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    // Both samples are read before buf0 is overwritten. Applying the kernel twice doubles the
    // input: (3, 1) gives (4, 2), then (6, 2). Undoing it takes a second pass and a scale by 0.5.
    const float a = buf0[i];
    const float b = buf1[i];
    buf0[i] = a + b;
    buf1[i] = a - b;
  }
}
