// Kernels over float sample arrays: clear, copy, scale, mix, pan, cross-fade,
// matrix, (de)interleave and multiply. An interleaved stereo array (a2i) holds
// 2 n floats, channel 0 at even and channel 1 at odd indexes.
//
// Arguments: destinations, sources, the count n, then the gains. Gain forms:
//   plain        no gain
//   _gain (g)    every sample times g
//   _ramp (b, e) sample i times b + i s, s = (e - b) / n accumulated in float;
//                the ramp stops one step short of e, where the next block
//                starts
//   _auto (b, e) the _gain loop when e == b exactly, else the _ramp loop
// Two-gain and matrix kernels ramp every gain alike; their _auto form takes
// the constant loop only when no gain moves.
//
// n must be at least 1, except for clear, copy_1_2 and copy_2_2. A destination
// may be the array of a source read at the same index; no other overlap.
//
//   BufMix::copy_2_1_gain(mono, left, right, n, 0.5f);
//   BufMix::mix_1_1_ramp(out, wet, n, g_prev, g_new);
#pragma once

#include <cstdint>

#include "dsp/MixMatrix.h"

class BufMix {
 public:
  // buf *= g
  static void scale_1_gain(float buf[], int32_t n, float g);
  static void scale_1_ramp(float buf[], int32_t n, float g_beg, float g_end);
  static void scale_1_auto(float buf[], int32_t n, float g_beg, float g_end);
  static void scale_2_gain(float buf0[], float buf1[], int32_t n, float g);
  static void scale_2_ramp(float buf0[], float buf1[], int32_t n, float g_beg, float g_end);
  static void scale_2_auto(float buf0[], float buf1[], int32_t n, float g_beg, float g_end);

  // dst = g src
  static void copy_1_1_gain(float dst[], const float src[], int32_t n, float g);
  static void copy_1_1_ramp(float dst[], const float src[], int32_t n, float g_beg, float g_end);
  static void copy_1_1_auto(float dst[], const float src[], int32_t n, float g_beg, float g_end);
  // dst0 = dst1 = g src
  static void copy_1_2(float dst0[], float dst1[], const float src[], int32_t n);
  static void copy_1_2_gain(float dst0[], float dst1[], const float src[], int32_t n, float g);
  static void copy_1_2_ramp(float dst0[], float dst1[], const float src[], int32_t n, float g_beg, float g_end);
  static void copy_1_2_auto(float dst0[], float dst1[], const float src[], int32_t n, float g_beg, float g_end);
  // dst = g (src0 + src1)
  static void copy_2_1(float dst[], const float src0[], const float src1[], int32_t n);
  static void copy_2_1_gain(float dst[], const float src0[], const float src1[], int32_t n, float g);
  static void copy_2_1_ramp(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  static void copy_2_1_auto(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  // dst0 = g src0, dst1 = g src1
  static void copy_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n);
  static void copy_2_2_gain(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, float g);
  static void copy_2_2_ramp(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, float g_beg,
                            float g_end);
  static void copy_2_2_auto(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, float g_beg,
                            float g_end);

  // dst0 = g0 src, dst1 = g1 src
  static void pan_1_2(float dst0[], float dst1[], const float src[], int32_t n, float g0, float g1);
  static void pan_1_2_ramp(float dst0[], float dst1[], const float src[], int32_t n, float g0_beg, float g1_beg,
                           float g0_end, float g1_end);
  static void pan_1_2_auto(float dst0[], float dst1[], const float src[], int32_t n, float g0_beg, float g1_beg,
                           float g0_end, float g1_end);

  // dst = src0 + g (src1 - src0)
  static void xfade(float dst[], const float src0[], const float src1[], int32_t n, float g);
  static void xfade_ramp(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  static void xfade_auto(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);

  // dst0 = m0 src0 + m2 src1, dst1 = m1 src0 + m3 src1
  static void matrix_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,
                         const MixMatrix& m);
  static void matrix_2_2_ramp(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,
                              const MixMatrix& m_beg, const MixMatrix& m_end);
  static void matrix_2_2_auto(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,
                              const MixMatrix& m_beg, const MixMatrix& m_end);

  // a2i [2i] = a2i [2i+1] = g src
  static void copy_1_2i(float a2i[], const float src[], int32_t n);
  static void copy_1_2i_gain(float a2i[], const float src[], int32_t n, float g);
  static void copy_1_2i_ramp(float a2i[], const float src[], int32_t n, float g_beg, float g_end);
  static void copy_1_2i_auto(float a2i[], const float src[], int32_t n, float g_beg, float g_end);
  // a2i [2i] = g src0, a2i [2i+1] = g src1
  static void copy_2_2i(float a2i[], const float src0[], const float src1[], int32_t n);
  static void copy_2_2i_gain(float a2i[], const float src0[], const float src1[], int32_t n, float g);
  static void copy_2_2i_ramp(float a2i[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  static void copy_2_2i_auto(float a2i[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  // dst = g (a2i [2i] + a2i [2i+1])
  static void copy_2i_1(float dst[], const float a2i[], int32_t n);
  static void copy_2i_1_gain(float dst[], const float a2i[], int32_t n, float g);
  static void copy_2i_1_ramp(float dst[], const float a2i[], int32_t n, float g_beg, float g_end);
  static void copy_2i_1_auto(float dst[], const float a2i[], int32_t n, float g_beg, float g_end);
  // dst0 = g a2i [2i], dst1 = g a2i [2i+1]
  static void copy_2i_2(float dst0[], float dst1[], const float a2i[], int32_t n);
  static void copy_2i_2_gain(float dst0[], float dst1[], const float a2i[], int32_t n, float g);
  static void copy_2i_2_ramp(float dst0[], float dst1[], const float a2i[], int32_t n, float g_beg, float g_end);
  static void copy_2i_2_auto(float dst0[], float dst1[], const float a2i[], int32_t n, float g_beg, float g_end);

  // dst += g src
  static void mix_1_1(float dst[], const float src[], int32_t n);
  static void mix_1_1_gain(float dst[], const float src[], int32_t n, float g);
  static void mix_1_1_ramp(float dst[], const float src[], int32_t n, float g_beg, float g_end);
  static void mix_1_1_auto(float dst[], const float src[], int32_t n, float g_beg, float g_end);
  // dst0 += g src, dst1 += g src
  static void mix_1_2(float dst0[], float dst1[], const float src[], int32_t n);
  static void mix_1_2_gain(float dst0[], float dst1[], const float src[], int32_t n, float g);
  static void mix_1_2_ramp(float dst0[], float dst1[], const float src[], int32_t n, float g_beg, float g_end);
  static void mix_1_2_auto(float dst0[], float dst1[], const float src[], int32_t n, float g_beg, float g_end);
  // dst += g (src0 + src1)
  static void mix_2_1(float dst[], const float src0[], const float src1[], int32_t n);
  static void mix_2_1_gain(float dst[], const float src0[], const float src1[], int32_t n, float g);
  static void mix_2_1_ramp(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  static void mix_2_1_auto(float dst[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  // dst0 += g src0, dst1 += g src1
  static void mix_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n);
  static void mix_2_2_gain(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, float g);
  static void mix_2_2_ramp(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, float g_beg,
                           float g_end);
  static void mix_2_2_auto(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n, float g_beg,
                           float g_end);

  // dst0 += g0 src, dst1 += g1 src
  static void mix_pan_1_2(float dst0[], float dst1[], const float src[], int32_t n, float g0, float g1);
  static void mix_pan_1_2_ramp(float dst0[], float dst1[], const float src[], int32_t n, float g0_beg, float g1_beg,
                               float g0_end, float g1_end);
  static void mix_pan_1_2_auto(float dst0[], float dst1[], const float src[], int32_t n, float g0_beg, float g1_beg,
                               float g0_end, float g1_end);

  // dst0 += m0 src0 + m2 src1, dst1 += m1 src0 + m3 src1
  static void mix_matrix_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,
                             const MixMatrix& m);
  static void mix_matrix_2_2_ramp(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,
                                  const MixMatrix& m_beg, const MixMatrix& m_end);
  static void mix_matrix_2_2_auto(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n,
                                  const MixMatrix& m_beg, const MixMatrix& m_end);

  // a2i [2i] += g src, a2i [2i+1] += g src
  static void mix_1_2i(float a2i[], const float src[], int32_t n);
  static void mix_1_2i_gain(float a2i[], const float src[], int32_t n, float g);
  static void mix_1_2i_ramp(float a2i[], const float src[], int32_t n, float g_beg, float g_end);
  static void mix_1_2i_auto(float a2i[], const float src[], int32_t n, float g_beg, float g_end);
  // a2i [2i] += g src0, a2i [2i+1] += g src1
  static void mix_2_2i(float a2i[], const float src0[], const float src1[], int32_t n);
  static void mix_2_2i_gain(float a2i[], const float src0[], const float src1[], int32_t n, float g);
  static void mix_2_2i_ramp(float a2i[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  static void mix_2_2i_auto(float a2i[], const float src0[], const float src1[], int32_t n, float g_beg, float g_end);
  // dst += g (a2i [2i] + a2i [2i+1])
  static void mix_2i_1(float dst[], const float a2i[], int32_t n);
  static void mix_2i_1_gain(float dst[], const float a2i[], int32_t n, float g);
  static void mix_2i_1_ramp(float dst[], const float a2i[], int32_t n, float g_beg, float g_end);
  static void mix_2i_1_auto(float dst[], const float a2i[], int32_t n, float g_beg, float g_end);
  // dst0 += g a2i [2i], dst1 += g a2i [2i+1]
  static void mix_2i_2(float dst0[], float dst1[], const float a2i[], int32_t n);
  static void mix_2i_2_gain(float dst0[], float dst1[], const float a2i[], int32_t n, float g);
  static void mix_2i_2_ramp(float dst0[], float dst1[], const float a2i[], int32_t n, float g_beg, float g_end);
  static void mix_2i_2_auto(float dst0[], float dst1[], const float a2i[], int32_t n, float g_beg, float g_end);

  // dst *= src; dst0 *= src, dst1 *= src; dst0 *= src0, dst1 *= src1
  static void mult_1_1(float dst[], const float src[], int32_t n);
  static void mult_1_2(float dst0[], float dst1[], const float src[], int32_t n);
  static void mult_2_2(float dst0[], float dst1[], const float src0[], const float src1[], int32_t n);

  // buf = 0, as one block fill
  static void clear(float buf[], int32_t n);
  // buf = v; the ramp forms fill v_beg + i s
  static void fill(float buf[], int32_t n, float v);
  static void fill_ramp(float buf[], int32_t n, float v_beg, float v_end);
  static void fill_auto(float buf[], int32_t n, float v_beg, float v_end);
  // buf += v
  static void add_dc_1(float buf[], int32_t n, float v);
  static void add_dc_2(float buf0[], float buf1[], int32_t n, float v);
  // (buf0, buf1) = (buf0 + buf1, buf0 - buf1), unscaled
  static void sum_diff(float buf0[], float buf1[], int32_t n);
};
