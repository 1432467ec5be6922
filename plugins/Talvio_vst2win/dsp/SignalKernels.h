// The vector forms of the signal path's heavy loops, compiled once per
// instruction set: the band sections of the bank (bands side by side in
// lanes), the exact distortion curve (a double-precision arctangent over a
// whole sub-block) and the tabled curve. The widest set the processor runs
// is chosen once when the library loads; every x86-64 runs "sse2".
//
// The sections do per lane what Biquad does per sample, in the same order of
// operations, so each band's output is the same to the bit. The band sum
// adds the lanes pairwise: with one band it is that band exactly, with more it
// may differ from a sum in band order in the last bits. The exact curve stays
// within one float step of the scalar std::atan form, the table gives the same
// floats as DistShaper::process_sample.
//
//   const SignalKernels& k = SignalKernels::best();
//   k.shape_exact(dst, src, n, drive);
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/BankLanes.h"

struct SignalKernels {
  const char* name;
  // nbr_spl samples (at most 64) of nbr_bands lanes (1 to 15) of nbr_chn
  // channels, from the taps into dst_arr (stored, the band sum weighted by
  // the fade gains); histories and gains advance in lanes. With main_flag,
  // lane 15 runs as Biquad::process_block_anti_denormal into main_out_arr.
  void (*run_bank)(BankLanes& lanes, float* const* dst_arr, int nbr_chn, int nbr_bands, int nbr_spl);
  // Writes nbr_spl samples of src plus a dither of +/-1e-20 into a delay
  // line of len floats from pos on (wrapping at len); one step of the
  // generator x = (1103515245 x + 12345) mod 2^31 per sample, shared by the
  // channels, its bit 16 the dither's sign. line_1 and src_1 may be nullptr.
  void (*write_delay)(float* line_0, float* line_1, const float* src_0, const float* src_1, int nbr_spl, int pos,
                      int len, uint32_t& seed);
  // Two sections with the same pair parity, one per channel, in two lanes:
  // Biquad::process_block_anti_denormal of both. coef_arr: b0, b1, b2, a1,
  // a2 per channel; hist_arr: x1, x2, y1, y2 per channel (newest first),
  // updated; pair_start: 1 when the first sample stands alone.
  void (*run_main_pair)(float* dst_0, float* dst_1, const float* src_0, const float* src_1, int nbr_spl,
                        const float coef_arr[2][5], float hist_arr[2][4], int pair_start);
  // The band-pass designs of lanes.design_in into lanes.design_out for
  // nbr_bands lanes: ShapedBiquad::update of a band-pass, the transform's
  // tangent computed in the lanes (within a few units of the last place of
  // std::tan, so a coefficient may rarely differ by one float step).
  void (*design_band_pass)(BankLanes& lanes, int nbr_bands);
  // dst = S (src drive) in double precision, or dst += it; dst may be src.
  void (*shape_exact)(float* dst, const float* src, int nbr_spl, double drive);
  void (*shape_exact_add)(float* dst, const float* src, int nbr_spl, double drive);
  // dst = DistShaper::process_sample (drive src); dst may be src.
  void (*shape_table)(float* dst, const float* src, int nbr_spl, float drive);

  // The widest set this processor runs, chosen at load.
  static const SignalKernels& best();
  // Every set this processor runs, narrowest first.
  static std::vector<const SignalKernels*> supported();
};
