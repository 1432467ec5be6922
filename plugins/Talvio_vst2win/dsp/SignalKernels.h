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

#include <vector>

#include "dsp/BankLanes.h"

struct SignalKernels {
  const char* name;
  // nbr_spl samples (at most 64) of nbr_bands lanes (1 to 16) of nbr_chn
  // channels, from the taps into dst_arr (stored, the band sum weighted by
  // the fade gains); histories and gains advance in lanes.
  void (*run_bank)(BankLanes& lanes, float* const* dst_arr, int nbr_chn, int nbr_bands, int nbr_spl);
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
