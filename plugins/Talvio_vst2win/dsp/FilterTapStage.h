// The band bank: a delay line on the input with one read tap per band, and up
// to fifteen band-pass filters per channel, band k tuned to (k + 1) times the
// cutoff times the band spacing (the layout comes from TalvioDsp). The tap
// delays spread the bands in time ("Evolution"); the bank's output gain
// against the main low-pass branch follows "Tone". Changes of the band count
// fade bands in and out over 640 samples.
//
// Band counts: bands 0 to full - 1 sound at gain 1, bands full to target - 1
// fade in, bands target to processed - 1 fade out; always
// 0 <= full <= target <= processed <= 15. The layout setters write the
// channel-0 filter of a band; channel 1 follows at the next control update
// (or set_stereo(true)).
//
// The band sections run side by side in the lanes of the vector kernels
// given by set_kernels (the processor's widest set unless told otherwise);
// without kernels they run one after another, the reference form.
//
//   stage.init(plugin, work);             // creates "Evolution" and "Tone"
//   stage.set_sample_freq(fs);  stage.reset();
//   // audio thread, per 64 samples and per sub-block:
//   stage.set_stereo(true);  stage.update_ctrl(64);
//   stage.process_block(dst, src, n);
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "dsp/BankLanes.h"
#include "dsp/LinearRamp.h"
#include "dsp/ShapedBiquad.h"
#include "dsp/SignalKernels.h"
#include "mppi/NormalizedParamInterface.h"
#include "mppi/NotifiedInterface.h"
#include "mppi/NotifierInterface.h"

namespace mppi {
class PluginInternal;
}

class TalvioDsp;

class FilterTapStage : public mppi::NotifiedInterface, public mppi::NotifierInterface {
 public:
  static constexpr int MAX_NBR_BANDS = 15;
  static constexpr int MAX_NBR_CHN = 2;
  static constexpr int MAX_BLOCK = 64;
  // The delay line repeats its first samples past its end, so that every
  // tap window (with the kernels' read-ahead) is one run of memory.
  static constexpr int DELAY_MIRROR = BankLanes::MAX_BLOCK + BankLanes::TAP_PAD;

  FilterTapStage() = default;
  ~FilterTapStage() override = default;
  FilterTapStage(const FilterTapStage&) = delete;
  FilterTapStage& operator=(const FilterTapStage&) = delete;

  // mppi::NotifiedInterface: "Evolution" or "Tone" changed.
  void notify(mppi::NotifierInterface& notifier) override;
  virtual void set_default_state();

  // Once: borrows the sixth and seventh 64-float blocks of work as scratch,
  // sizes the delay line, creates "Evolution" and "Tone" and appends them to
  // the plug-in's parameters.
  void init(mppi::PluginInternal& plugin, float* work_ptr);
  void set_sample_freq(float fs);
  void set_stereo(bool stereo_flag);
  void update_ctrl(int nbr_spl);
  void reset();
  // At most 64 samples; one channel, or two when stereo.
  void process_block(float* const* dst_arr, const float* const* src_arr, int nbr_spl);
  // Whether process_block_with_main can run the two main low-passes of
  // main_arr in the free lane of the band vectors (stereo, kernels, bands
  // to run, both sections in step).
  bool takes_main(const ShapedBiquad main_arr[2]) const;
  // process_block, and for each channel c main_arr[c]
  // .process_block_anti_denormal (main_out_arr[c], src_arr[c]); only where
  // takes_main answers true. The inputs are read before any output is
  // written.
  void process_block_with_main(float* const* dst_arr, const float* const* src_arr, int nbr_spl,
                               ShapedBiquad main_arr[2], float* const* main_out_arr);

  void set_nbr_proc_bands(int nbr);
  void set_nbr_full_bands(int nbr) { _nbr_full_bands = nbr; }
  void set_nbr_tgt_bands(int nbr) { _nbr_tgt_bands = nbr; }
  int get_nbr_proc_bands() const { return _nbr_proc_bands; }
  int get_nbr_full_bands() const { return _nbr_full_bands; }
  int get_nbr_tgt_bands() const { return _nbr_tgt_bands; }
  void set_band_freq(float freq, int band);
  void set_band_q(float q, int band);
  void set_band_reso(float reso, int band);
  // nullptr: the scalar sections.
  void set_kernels(const SignalKernels* kernels_ptr) { _kernels_ptr = kernels_ptr; }
  const SignalKernels* get_kernels() const { return _kernels_ptr; }

  // For inspection
  int get_tap_delay(int band) const { return _tap_delay_arr[band]; }
  int get_delay_len() const { return _delay_len; }
  float get_band_gain(int band) const { return _band_gain_arr[band]; }
  float get_bank_gain() const { return _bank_gain; }
  const ShapedBiquad& use_band_filter(int chn, int band) const { return _filter_arr[chn][band]; }

 private:
  void update_delays();
  void design_bands();
  void resize_delay();
  void write_delay(const float* const* src_arr, int nbr_spl);
  void write_delay_mono(const float* src_ptr, int nbr_spl);
  void write_delay_stereo(const float* src_0_ptr, const float* src_1_ptr, int nbr_spl);
  void update_mirror(int beg, int nbr_spl);
  // Every band of every channel through the vector kernels.
  void process_lanes(float* const* dst_arr, const float* const* src_arr, int nbr_chn, int nbr_spl,
                     ShapedBiquad* main_arr, float* const* main_out_arr);
  bool is_bank_silent() const;
  void apply_bank_gain(float* const* dst_arr, int nbr_chn, int nbr_spl);
  // Filters n samples of the band's tap into dst (stored when add is false).
  void process_band(float* const* dst_arr, int band, int nbr_chn, int nbr_spl, bool add_flag);
  // The band's scratch output times its fading gain into dst.
  void mix_band(float* const* dst_arr, int band, int nbr_chn, int nbr_spl, bool up_flag);
  void set_tone(double tone);
  inline float next_dither();

  bool _stereo_flag = false;
  float _sample_freq = 44100;
  // Set by notify on the thread of the change, taken by update_ctrl.
  std::atomic<bool> _param_change_flag{false};
  bool _bands_dirty_flag = false;
  LinearRamp _evol_ramp;  // ms
  mppi::NormalizedParamInterface* _evol_param_ptr = nullptr;
  mppi::NormalizedParamInterface* _tone_param_ptr = nullptr;
  double _tone_prev = -1;
  double _tone = -1;
  float _bank_gain = -1;
  float _bank_gain_tgt = -1;
  float _bank_gain_step = -1;
  int32_t _nbr_proc_bands = 1;
  int32_t _nbr_full_bands = 1;
  int32_t _nbr_tgt_bands = 1;
  float _band_fade_step = 1.0f / 640;
  float _band_gain_arr[MAX_NBR_BANDS] = {};
  float* _scratch_arr[MAX_NBR_CHN] = {nullptr, nullptr};
  std::vector<float> _delay_arr[MAX_NBR_CHN];
  int32_t _write_pos = 0;
  int32_t _delay_len = 0;
  int32_t _delay_mask = 0;
  int32_t _tap_delay_arr[MAX_NBR_BANDS] = {};
  ShapedBiquad _filter_arr[MAX_NBR_CHN][MAX_NBR_BANDS];
  uint32_t _dither_seed = 0;
  TalvioDsp* _dsp_ptr = nullptr;
  const SignalKernels* _kernels_ptr = &SignalKernels::best();
  BankLanes _lanes;
};
