// The band bank laid out for the vector sections: band k of a channel in lane
// k, sixteen lanes per channel (fifteen bands and one that stays silent),
// every coefficient and history value in its own array. The tap stage fills
// it before a sub-block and reads the histories and fade gains back after;
// the kernels use the rest as scratch.
//
// A lane without a band has zero coefficients, history, gain and input, so it
// adds exactly nothing to the band sum.
#pragma once

struct BankLanes {
  static constexpr int NBR_LANES = 16;
  static constexpr int MAX_NBR_CHN = 2;
  static constexpr int MAX_BLOCK = 64;
  // Taps are read in groups of four samples, up to three past the block.
  static constexpr int TAP_PAD = 4;

  alignas(64) float b0[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float b1[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float b2[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float a1[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float a2[MAX_NBR_CHN][NBR_LANES] = {};
  // The newest (x1, y1) and the older (x2, y2) input and output.
  alignas(64) float x1[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float x2[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float y1[MAX_NBR_CHN][NBR_LANES] = {};
  alignas(64) float y2[MAX_NBR_CHN][NBR_LANES] = {};
  // Fade gain of each band and its step per sample, the same for both
  // channels: 1 and 0 for a band at full gain.
  alignas(64) float gain[NBR_LANES] = {};
  alignas(64) float gain_step[NBR_LANES] = {};
  // Lane 15 may carry the main low-pass of the channel (its gain 0, so
  // outside the band sum): its input, where its outputs go, and 1 when its
  // first sample stands before the pairs that take the anti-denormal bias.
  bool main_flag = false;
  int main_pair_start = 0;
  float* main_out_arr[MAX_NBR_CHN] = {};
  alignas(64) float main_in[MAX_NBR_CHN][MAX_BLOCK + TAP_PAD] = {};
  // First input sample of each band's window; MAX_BLOCK + TAP_PAD floats
  // are readable from there.
  const float* tap_arr[MAX_NBR_CHN][NBR_LANES] = {};

  // Band-pass designs, one per lane: centre frequency, Q, gain and sample
  // rate in, the coefficients b0, b1, b2, a1, a2 out.
  enum { D_FREQ = 0, D_Q, D_RESO, D_FS, D_NBR_IN };
  alignas(64) float design_in[D_NBR_IN][NBR_LANES] = {};
  alignas(64) float design_out[5][NBR_LANES] = {};

  // Scratch: the taps, one row per sample, channel c in lanes c * 16 to
  // c * 16 + 15; the weighted band outputs folded to four partial sums per
  // channel and sample.
  alignas(64) float tap_row[MAX_BLOCK][MAX_NBR_CHN * NBR_LANES] = {};
  alignas(64) float part_row[MAX_BLOCK][MAX_NBR_CHN * 4] = {};
};
