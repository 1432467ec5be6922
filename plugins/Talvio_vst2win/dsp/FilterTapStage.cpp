/*
 * Keeps one delay line per channel on the input, filters one tap of it per band, and scales the
 * sum by the bank gain. Control and audio meet in update_ctrl: parameter notifications raise an
 * atomic flag and layout setters raise _bands_dirty_flag. update_ctrl then redesigns the filters,
 * moves the evolution ramp and tap delays, and settles finished fades before the next
 * process_block. process_block writes the line first, then runs the bands through the kernels'
 * lanes or one by one, and applies the bank gain last.
 */
#include "dsp/FilterTapStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/DspMath.h"
#include "dsp/ParamBandDelay.h"
#include "dsp/ParamHarmBalance.h"
#include "dsp/TalvioDsp.h"
#include "mppi/CountedPtr.h"
#include "mppi/PluginInternal.h"

namespace {

// The input of a lane without a band.
alignas(16) const float zero_taps[BankLanes::MAX_BLOCK + BankLanes::TAP_PAD] = {};

}  // namespace

// The release store pairs with the acquire exchange in update_ctrl, so values set before the
// notification are seen there.
void FilterTapStage::notify(mppi::NotifierInterface&) { _param_change_flag.store(true, std::memory_order_release); }

void FilterTapStage::set_default_state() {
  // Natural and normalised values are set together; notify then makes the next update_ctrl read
  // them.
  _evol_param_ptr->set_nat_val(0.0);
  _evol_param_ptr->set_nrm_val(_evol_param_ptr->conv_nat_to_nrm(0.0));
  _evol_param_ptr->on_change();
  notify(*_evol_param_ptr);
  _tone_param_ptr->set_nat_val(0.5);
  _tone_param_ptr->set_nrm_val(_tone_param_ptr->conv_nat_to_nrm(0.5));
  _tone_param_ptr->on_change();
  notify(*_tone_param_ptr);
}

void FilterTapStage::init(mppi::PluginInternal& plugin, float* work_ptr) {
  _scratch_arr[0] = work_ptr + 5 * MAX_BLOCK;
  _scratch_arr[1] = work_ptr + 6 * MAX_BLOCK;
  resize_delay();
  // Null when the plug-in is not a TalvioDsp; set_tone and reset then leave the main gain alone.
  _dsp_ptr = dynamic_cast<TalvioDsp*>(&plugin);

  mppi::CountedPtr<mppi::NormalizedParamInterface> evol(new ParamBandDelay);
  mppi::CountedPtr<mppi::NormalizedParamInterface> tone(new ParamHarmBalance);
  _evol_param_ptr = evol.get();
  _tone_param_ptr = tone.get();
  evol->init(0.0, 2);
  tone->init(0.5, 2);
  plugin.add_param(evol);
  plugin.add_param(tone);
  evol->set_notified(this);
  tone->set_notified(this);

  _evol_ramp.set_time(0.1f);
  update_delays();
  for (auto& chn : _filter_arr) {
    for (ShapedBiquad& filter : chn) {
      filter.set_shape(FilterShape::band_pass);
      filter.set_reso(1);
      filter.update();
    }
  }
}

void FilterTapStage::set_sample_freq(float fs) {
  _sample_freq = fs;
  _evol_ramp.set_sample_freq(fs);
  for (auto& chn : _filter_arr) {
    for (ShapedBiquad& filter : chn) {
      filter.set_sample_freq(fs);
      // Until the next layout a band keeps its frequency; below the new
      // Nyquist frequency it stays a stable filter meanwhile.
      filter.set_freq(std::min(filter.get_freq(), 0.475f * fs));
      // With fs = 44100 the clamp is 20947.5 Hz; the section is recomputed at once rather than at
      // the next update_ctrl.
      filter.update();
    }
  }
  _bands_dirty_flag = true;
  resize_delay();
}

void FilterTapStage::set_stereo(bool stereo_flag) {
  _stereo_flag = stereo_flag;
  if (stereo_flag) {
    // The twins take the coefficients as designed for channel 0, which are
    // what a rebuild from the same settings would give.
    for (int band = 0; band < MAX_NBR_BANDS; ++band) {
      _filter_arr[1][band].copy_settings(_filter_arr[0][band]);
    }
  }
}

void FilterTapStage::set_tone(double tone) {
  const double half_pi = std::numbers::pi / 2;
  // Equal-power balance: bank gain sin(t pi/2)/sqrt 2 and main gain cos(t pi/2)/sqrt 2, whose
  // squares sum to 1/2. Tone 0.5 gives 0.5 to both; tone 0 gives bank 0 and main 0.7071.
  _bank_gain_tgt = float(std::sin(tone * half_pi) * std::numbers::sqrt2 / 2);
  if (_dsp_ptr != nullptr) _dsp_ptr->set_main_gain(std::cos(tone * half_pi) * std::numbers::sqrt2 / 2);
}

void FilterTapStage::update_ctrl(int nbr_spl) {
  // Remembered on every call, so a tone change is seen only in the update that reads it.
  _tone_prev = _tone;
  if (_param_change_flag.exchange(false, std::memory_order_acquire)) {
    _evol_ramp.set_target(float(read_nat<ParamBandDelay>(_evol_param_ptr)));
    _tone = read_nat<ParamHarmBalance>(_tone_param_ptr);
    if (_tone != _tone_prev) {
      set_tone(_tone);
      // 0.0015625 is 1/640: the gain covers the distance in 640 samples, e.g. 0 to 0.5 in steps of
      // 0.00078125.
      _bank_gain_step = (_bank_gain_tgt - _bank_gain) * 0.0015625f;
    }
  }

  if (_bands_dirty_flag) {
    if (_kernels_ptr != nullptr) {
      // Redesigns only the processed bands of channel 0; channel 1 copies them below when stereo.
      design_bands();
    } else {
      for (int band = 0; band < _nbr_proc_bands; ++band) _filter_arr[0][band].update();
    }
    for (int band = 0; band < _nbr_proc_bands; ++band) {
      if (_stereo_flag) _filter_arr[1][band].copy_settings(_filter_arr[0][band]);
    }
    _bands_dirty_flag = false;
  }

  if (_evol_ramp.is_moving()) {
    _evol_ramp.tick(nbr_spl);
    update_delays();
  }

  // Counting finished fades, not testing which band finished.
  const int full_beg = _nbr_full_bands;
  for (int band = full_beg; band < _nbr_tgt_bands; ++band) {
    // The thresholds catch a ramp that lands just short of 1 or 0; the gain is then set exactly.
    if (_band_gain_arr[band] > 0.999f) {
      _band_gain_arr[band] = 1;
      ++_nbr_full_bands;
    }
  }
  for (int band = _nbr_proc_bands - 1; band >= _nbr_tgt_bands; --band) {
    if (_band_gain_arr[band] < 0.001f) {
      _band_gain_arr[band] = 0;
      --_nbr_proc_bands;
      // A band leaving the processed range forgets its state, so a later fade-in starts from
      // silence.
      _filter_arr[0][band].clear_buffers();
      _filter_arr[1][band].clear_buffers();
    }
  }

  // The product turns negative only once the gain has passed its target, possibly by up to a
  // control period of steps; the gain is then snapped and stopped. A zero step gives 0, so a
  // settled gain stays untouched.
  if ((_bank_gain_tgt - _bank_gain) * _bank_gain_step < 0) {
    _bank_gain = _bank_gain_tgt;
    _bank_gain_step = 0;
  }
}

// The channel-0 band-pass designs in the lanes of the kernels; any other
// shape through its own update.
void FilterTapStage::design_bands() {
  BankLanes& l = _lanes;
  const int nbr = _nbr_proc_bands;
  for (int band = 0; band < nbr; ++band) {
    const ShapedBiquad& filter = _filter_arr[0][band];
    // Each design input is a row indexed by band, so the kernel computes all bands in one pass.
    l.design_in[BankLanes::D_FREQ][band] = filter.get_freq();
    l.design_in[BankLanes::D_Q][band] = filter.get_q();
    l.design_in[BankLanes::D_RESO][band] = filter.get_reso();
    l.design_in[BankLanes::D_FS][band] = filter.get_sample_freq();
  }
  _kernels_ptr->design_band_pass(l, nbr);
  for (int band = 0; band < nbr; ++band) {
    ShapedBiquad& filter = _filter_arr[0][band];
    if (filter.get_shape() == FilterShape::band_pass) {
      const float coef_arr[5] = {l.design_out[0][band], l.design_out[1][band], l.design_out[2][band],
                                 l.design_out[3][band], l.design_out[4][band]};
      filter.update_with(coef_arr);
    } else {
      filter.update();
    }
  }
}

void FilterTapStage::reset() {
  // Jumps the ramp, tone and bank gain to the parameter values with no glide.
  _evol_ramp.set_value(float(read_nat<ParamBandDelay>(_evol_param_ptr)));
  update_delays();

  _tone = read_nat<ParamHarmBalance>(_tone_param_ptr);
  _tone_prev = _tone;
  set_tone(_tone);
  _bank_gain = _bank_gain_tgt;
  _bank_gain_step = 0;
  if (_dsp_ptr != nullptr) _dsp_ptr->fix_main_gain();

  // Any fade in progress is cut: all processed bands sound at full gain.
  _nbr_full_bands = _nbr_proc_bands;
  _nbr_tgt_bands = _nbr_proc_bands;
  for (int band = 0; band < _nbr_proc_bands; ++band) _band_gain_arr[band] = 1;

  for (auto& chn : _filter_arr) {
    for (ShapedBiquad& filter : chn) {
      filter.clear_buffers();
      filter.update();
    }
  }
  for (auto& line : _delay_arr) std::fill(line.begin(), line.end(), 0.f);
}

void FilterTapStage::set_nbr_proc_bands(int nbr) {
  // Takes effect at the next update_ctrl, when the bands are redesigned; the fade counts are set
  // by their own setters.
  _nbr_proc_bands = nbr;
  _bands_dirty_flag = true;
}

void FilterTapStage::set_band_freq(float freq, int band) {
  _filter_arr[0][band].set_freq(freq);
  _bands_dirty_flag = true;
}

void FilterTapStage::set_band_q(float q, int band) {
  _filter_arr[0][band].set_q(q);
  _bands_dirty_flag = true;
}

void FilterTapStage::set_band_reso(float reso, int band) {
  _filter_arr[0][band].set_reso(reso);
  _bands_dirty_flag = true;
}

// Band 0 is not delayed for a positive evolution; a negative one delays band
// 0 most and band 14 by one step.
void FilterTapStage::update_delays() {
  const double e = _evol_ramp.get_value() * 0.001;
  const double fs = _sample_freq;
  for (int band = 0; band < MAX_NBR_BANDS; ++band) {
    // e is the ramp value in seconds. At 48000 Hz and 2 ms, band 3 waits 3 * 0.002 * 48000 = 288
    // samples; at -2 ms, band 0 waits 1440 and band 14 waits 96.
    const double delay = (e >= 0) ? band * e * fs : (MAX_NBR_BANDS - band) * -e * fs;
    _tap_delay_arr[band] = round_int(delay);
  }
}

// The line only grows, to the power of two that holds 0.75 s; what it held
// stays, the new part is silent.
void FilterTapStage::resize_delay() {
  // At 48000 Hz wanted is 36000, and the line becomes 65536 long with mask 65535.
  const int32_t wanted = int32_t(0.75 * _sample_freq);
  if (wanted <= _delay_len) return;
  int32_t len = 1;
  while (len < wanted) len *= 2;
  for (auto& line : _delay_arr) {
    line.resize(size_t(len + DELAY_MIRROR), 0.f);
    // Clears the old mirror copy, which now lies inside the line, before the new mirror is written
    // after len.
    std::fill(line.begin() + _delay_len, line.begin() + len, 0.f);
    std::copy(line.begin(), line.begin() + DELAY_MIRROR, line.begin() + len);
  }
  _delay_len = len;
  _delay_mask = len - 1;
  if (_write_pos >= len) _write_pos = 0;
}

// After nbr_spl samples written from beg.
void FilterTapStage::update_mirror(int beg, int nbr_spl) {
  // Nothing needs mirroring when the write neither touched the first DELAY_MIRROR samples nor
  // wrapped past the end.
  if (beg >= DELAY_MIRROR && beg + nbr_spl <= _delay_len) return;
  for (auto& line : _delay_arr) {
    if (!line.empty()) std::copy(line.begin(), line.begin() + DELAY_MIRROR, line.begin() + _delay_len);
  }
}

// The ANSI C example generator; one step per sample, shared by both channels.
inline float FilterTapStage::next_dither() {
  _dither_seed = (_dither_seed * 1103515245u + 12345u) & 0x7FFFFFFFu;
  // Only bit 16 of the 31-bit state sets the sign; the size is always 1e-20.
  return (_dither_seed & 0x10000u) ? 1e-20f : -1e-20f;
}

void FilterTapStage::write_delay_mono(const float* src_ptr, int nbr_spl) {
  float* line_ptr = _delay_arr[0].data();
  int pos = _write_pos;
  for (int i = 0; i < nbr_spl; ++i) {
    line_ptr[pos] = src_ptr[i] + next_dither();
    // The mask wraps the position, which works because the length is a power of two.
    pos = (pos + 1) & _delay_mask;
  }
  // Uses the block's start, so a wrap into the line's head is mirrored.
  update_mirror(_write_pos, nbr_spl);
  _write_pos = pos;
}

void FilterTapStage::write_delay_stereo(const float* src_0_ptr, const float* src_1_ptr, int nbr_spl) {
  float* line_0_ptr = _delay_arr[0].data();
  float* line_1_ptr = _delay_arr[1].data();
  int pos = _write_pos;
  for (int i = 0; i < nbr_spl; ++i) {
    const float d = next_dither();
    line_0_ptr[pos] = src_0_ptr[i] + d;
    line_1_ptr[pos] = src_1_ptr[i] + d;
    pos = (pos + 1) & _delay_mask;
  }
  update_mirror(_write_pos, nbr_spl);
  _write_pos = pos;
}

void FilterTapStage::write_delay(const float* const* src_arr, int nbr_spl) {
  if (_kernels_ptr != nullptr && nbr_spl > 0) {
    float* line_1_ptr = _stereo_flag ? _delay_arr[1].data() : nullptr;
    const float* src_1_ptr = _stereo_flag ? src_arr[1] : nullptr;
    // The kernels get the line, write position and seed and do the same write; the position then
    // advances by the block, masked.
    _kernels_ptr->write_delay(_delay_arr[0].data(), line_1_ptr, src_arr[0], src_1_ptr, nbr_spl, _write_pos, _delay_len,
                              _dither_seed);
    update_mirror(_write_pos, nbr_spl);
    _write_pos = (_write_pos + nbr_spl) & _delay_mask;
    return;
  }
  if (_stereo_flag) {
    write_delay_stereo(src_arr[0], src_arr[1], nbr_spl);
  } else {
    write_delay_mono(src_arr[0], nbr_spl);
  }
}

void FilterTapStage::process_band(float* const* dst_arr, int band, int nbr_chn, int nbr_spl, bool add_flag) {
  // Selects the block of nbr_spl samples ending delay samples before the newest. Example: after a
  // write leaving pos 100, with delay 288, 64 samples and length 65536, read_pos is 65284, len_1
  // is 64 and len_2 is 0.
  const int read_pos = (_write_pos - _tap_delay_arr[band] - nbr_spl) & _delay_mask;
  // len_2 is nonzero only when the window runs past the end; the rest then comes from the line's
  // start.
  const int len_1 = std::min(nbr_spl, _delay_len - read_pos);
  const int len_2 = nbr_spl - len_1;
  for (int chn = 0; chn < nbr_chn; ++chn) {
    ShapedBiquad& filter = _filter_arr[chn][band];
    const float* line_ptr = _delay_arr[chn].data();
    float* dst_ptr = dst_arr[chn];
    // Band 0 always stores, so dst is initialised before later bands add into it.
    if (add_flag && band > 0) {
      filter.process_block_add(dst_ptr, line_ptr + read_pos, len_1);
      filter.process_block_add(dst_ptr + len_1, line_ptr, len_2);
    } else {
      filter.process_block(dst_ptr, line_ptr + read_pos, len_1);
      filter.process_block(dst_ptr + len_1, line_ptr, len_2);
    }
  }
}

void FilterTapStage::mix_band(float* const* dst_arr, int band, int nbr_chn, int nbr_spl, bool up_flag) {
  const float step = up_flag ? _band_fade_step : -_band_fade_step;
  const bool store_flag = (band == 0);
  float g = _band_gain_arr[band];
  for (int i = 0; i < nbr_spl; ++i) {
    for (int chn = 0; chn < nbr_chn; ++chn) {
      const float v = g * _scratch_arr[chn][i];
      if (store_flag) {
        dst_arr[chn][i] = v;
      } else {
        dst_arr[chn][i] += v;
      }
    }
    // Example: a fade-in from 0 over a 64-sample block ends at 0.1.
    g += step;
  }
  _band_gain_arr[band] = g;
}

void FilterTapStage::process_lanes(float* const* dst_arr, const float* const* src_arr, int nbr_chn, int nbr_spl,
                                   ShapedBiquad* main_arr, float* const* main_out_arr) {
  BankLanes& l = _lanes;
  const int nbr = _nbr_proc_bands;
  for (int band = 0; band < BankLanes::NBR_LANES; ++band) {
    float g = 0;
    float step = 0;
    // Lane gains follow the three band ranges: 1 and still for full bands, rising or falling by
    // 1/640 per sample for fading bands, and 0 for lanes past the count.
    if (band < std::min(_nbr_full_bands, nbr)) {
      g = 1;
    } else if (band < std::min(_nbr_tgt_bands, nbr)) {
      g = _band_gain_arr[band];
      step = _band_fade_step;
    } else if (band < nbr) {
      g = _band_gain_arr[band];
      step = -_band_fade_step;
    }
    l.gain[band] = g;
    l.gain_step[band] = step;
  }
  for (int chn = 0; chn < nbr_chn; ++chn) {
    const float* line_ptr = _delay_arr[chn].data();
    for (int band = 0; band < BankLanes::NBR_LANES; ++band) {
      if (band < nbr) {
        const ShapedBiquad& filter = _filter_arr[chn][band];
        filter.get_coefs(l.b0[chn][band], l.b1[chn][band], l.b2[chn][band], l.a1[chn][band], l.a2[chn][band]);
        filter.get_history(l.x1[chn][band], l.x2[chn][band], l.y1[chn][band], l.y2[chn][band]);
        l.tap_arr[chn][band] = line_ptr + ((_write_pos - _tap_delay_arr[band] - nbr_spl) & _delay_mask);
      } else {
        // Unused lanes get zero coefficients, zero history and zero input, so they stay at 0.
        l.b0[chn][band] = l.b1[chn][band] = l.b2[chn][band] = l.a1[chn][band] = l.a2[chn][band] = 0;
        l.x1[chn][band] = l.x2[chn][band] = l.y1[chn][band] = l.y2[chn][band] = 0;
        l.tap_arr[chn][band] = zero_taps;
      }
    }
  }

  l.main_flag = (main_arr != nullptr);
  if (l.main_flag) {
    constexpr int lane = BankLanes::NBR_LANES - 1;
    for (int chn = 0; chn < nbr_chn; ++chn) {
      const ShapedBiquad& filter = main_arr[chn];
      filter.get_coefs(l.b0[chn][lane], l.b1[chn][lane], l.b2[chn][lane], l.a1[chn][lane], l.a2[chn][lane]);
      filter.get_history(l.x1[chn][lane], l.x2[chn][lane], l.y1[chn][lane], l.y2[chn][lane]);
      // The main input is copied first, so main_out_arr may be the same buffers as src_arr.
      std::copy(src_arr[chn], src_arr[chn] + nbr_spl, l.main_in[chn]);
      l.tap_arr[chn][lane] = l.main_in[chn];
      l.main_out_arr[chn] = main_out_arr[chn];
    }
    // One start serves both channels; takes_main ensures this by requiring their positions to
    // match.
    l.main_pair_start = main_arr[0].get_mem_pos();
  }

  _kernels_ptr->run_bank(l, dst_arr, nbr_chn, nbr, nbr_spl);

  if (l.main_flag) {
    constexpr int lane = BankLanes::NBR_LANES - 1;
    for (int chn = 0; chn < nbr_chn; ++chn) {
      ShapedBiquad& filter = main_arr[chn];
      // As for the bands below, the position flips only after an odd block.
      filter.set_history(l.x1[chn][lane], l.x2[chn][lane], l.y1[chn][lane], l.y2[chn][lane],
                         filter.get_mem_pos() ^ (nbr_spl & 1));
    }
  }

  for (int chn = 0; chn < nbr_chn; ++chn) {
    for (int band = 0; band < nbr; ++band) {
      ShapedBiquad& filter = _filter_arr[chn][band];
      // Where the scalar loop would have left the newest pair.
      const int mem_pos = filter.get_mem_pos() ^ (nbr_spl & 1);
      filter.set_history(l.x1[chn][band], l.x2[chn][band], l.y1[chn][band], l.y2[chn][band], mem_pos);
    }
  }
  // Writes back the fading gains the kernels advanced; full bands stay at 1.
  for (int band = _nbr_full_bands; band < nbr; ++band) _band_gain_arr[band] = l.gain[band];
}

bool FilterTapStage::is_bank_silent() const {
  // A moving gain is never silent, so a fade up from zero still runs the bands.
  return (_nbr_proc_bands == 0 || std::abs(_bank_gain) < 1e-9f) && _bank_gain_step == 0;
}

bool FilterTapStage::takes_main(const ShapedBiquad main_arr[2]) const {
  // The main sections need the free last lane, so at most NBR_LANES - 1 bands are allowed.
  return _kernels_ptr != nullptr && _stereo_flag && !is_bank_silent() && _nbr_proc_bands > 0 &&
         _nbr_proc_bands < BankLanes::NBR_LANES && main_arr[0].get_mem_pos() == main_arr[1].get_mem_pos();
}

void FilterTapStage::process_block_with_main(float* const* dst_arr, const float* const* src_arr, int nbr_spl,
                                             ShapedBiquad main_arr[2], float* const* main_out_arr) {
  // The line is written before the lanes read their taps; with delay 0, a tap reads the block just
  // written.
  write_delay(src_arr, nbr_spl);
  process_lanes(dst_arr, src_arr, 2, nbr_spl, main_arr, main_out_arr);
  apply_bank_gain(dst_arr, 2, nbr_spl);
}

void FilterTapStage::process_block(float* const* dst_arr, const float* const* src_arr, int nbr_spl) {
  // Written even when silent, so the taps have history when the bank comes back.
  write_delay(src_arr, nbr_spl);
  const int nbr_chn = _stereo_flag ? 2 : 1;

  if (is_bank_silent()) {
    for (int chn = 0; chn < nbr_chn; ++chn) std::fill(dst_arr[chn], dst_arr[chn] + nbr_spl, 0.f);
    return;
  }

  if (_kernels_ptr != nullptr && _nbr_proc_bands > 0) {
    process_lanes(dst_arr, src_arr, nbr_chn, nbr_spl, nullptr, nullptr);
  } else {
    for (int band = 0; band < _nbr_full_bands; ++band) process_band(dst_arr, band, nbr_chn, nbr_spl, true);
    for (int band = _nbr_full_bands; band < _nbr_tgt_bands; ++band) {
      // Fading bands go through scratch and are then added at their ramping gain.
      process_band(_scratch_arr, band, nbr_chn, nbr_spl, false);
      mix_band(dst_arr, band, nbr_chn, nbr_spl, true);
    }
    for (int band = _nbr_tgt_bands; band < _nbr_proc_bands; ++band) {
      process_band(_scratch_arr, band, nbr_chn, nbr_spl, false);
      mix_band(dst_arr, band, nbr_chn, nbr_spl, false);
    }
  }
  apply_bank_gain(dst_arr, nbr_chn, nbr_spl);
}

void FilterTapStage::apply_bank_gain(float* const* dst_arr, int nbr_chn, int nbr_spl) {
  if (_nbr_proc_bands == 0) {
    // Nothing was written (the main branch replaces the outputs); a moving
    // gain moves on all the same.
    if (_bank_gain != _bank_gain_tgt) {
      // Adds the step once per sample, as the moving branch would, so the gain reaches the same
      // value.
      for (int i = 0; i < nbr_spl; ++i) _bank_gain += _bank_gain_step;
    }
  } else if (_bank_gain == _bank_gain_tgt) {
    const float g = _bank_gain;
    for (int chn = 0; chn < nbr_chn; ++chn) {
      for (int i = 0; i < nbr_spl; ++i) dst_arr[chn][i] *= g;
    }
  } else {
    float g = _bank_gain;
    for (int i = 0; i < nbr_spl; ++i) {
      for (int chn = 0; chn < nbr_chn; ++chn) dst_arr[chn][i] *= g;
      // Stopping at the target is left to update_ctrl, which snaps the gain once it has passed.
      g += _bank_gain_step;
    }
    _bank_gain = g;
  }
}
