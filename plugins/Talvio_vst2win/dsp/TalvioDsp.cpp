/*
 * Runs a stereo effect that passes the input through a low-pass main filter and a bank of
 * band-pass filters spaced at multiples of cutoff times spacing, and applies a distortion curve
 * either to the sum ("post") or to the main branch only ("pre"). Output either replaces the host
 * buffers or is added to them. Parameter changes only raise an atomic flag; the audio thread
 * consumes it in update_ctrl, which retargets the ramps that drive the filter designs and band
 * layout. run_blocks cuts each host buffer into sub-blocks of at most BLOCK_LEN samples and calls
 * update_ctrl once per BLOCK_LEN counted samples. The vector kernels from SignalKernels are used
 * when set; otherwise scalar loops give the results.
 */
#include "dsp/TalvioDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/DspMath.h"
#include "dsp/ParamCutFreq.h"
#include "dsp/ParamDistoGain.h"
#include "dsp/ParamDistoRouting.h"
#include "dsp/ParamHarmFactor.h"
#include "dsp/ParamNbrBand.h"
#include "dsp/ParamReso.h"
#include "mppi/CountedPtr.h"
#include "mppi/HostDspInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/PluginInfo.h"

namespace {

// The six parameters the DSP creates itself, in internal order, with their
// natural defaults.
constexpr double default_nat_arr[6] = {1000, 1, 1, 1, 1, 2};

}  // namespace

// The input and output buses each have a left and a right channel, named here for the host.
TalvioDsp::TalvioDsp() {
  _in_bus.set_name("Input");
  _in_bus.set_chn_name(0, "Left input");
  _in_bus.set_chn_name(1, "Right input");
  _out_bus.set_name("Output");
  _out_bus.set_chn_name(0, "Left output");
  _out_bus.set_chn_name(1, "Right output");
}

// The DSP owns the host object and deletes it.
TalvioDsp::~TalvioDsp() {
  delete _host_ptr;
  _host_ptr = nullptr;
}

// Every parameter created in init notifies this object. The release store pairs with the acquire
// exchange in update_ctrl, so values written before the notification are seen when the flag is
// read.
void TalvioDsp::notify(mppi::NotifierInterface&) { _param_change_flag.store(true, std::memory_order_release); }

// The array order must match default_nat_arr and the indices use_param and programs use. param_arr
// goes out of scope on return, so the cached raw pointers rely on the references handed to
// add_param until deinit releases them.
int TalvioDsp::init() {
  if (_host_ptr != nullptr) _host_ptr->init();

  mppi::CountedPtr<mppi::NormalizedParamInterface> param_arr[6] = {
      mppi::CountedPtr<mppi::NormalizedParamInterface>(new ParamCutFreq),
      mppi::CountedPtr<mppi::NormalizedParamInterface>(new ParamReso),
      mppi::CountedPtr<mppi::NormalizedParamInterface>(new ParamNbrBand),
      mppi::CountedPtr<mppi::NormalizedParamInterface>(new ParamDistoGain),
      mppi::CountedPtr<mppi::NormalizedParamInterface>(new ParamDistoRouting),
      mppi::CountedPtr<mppi::NormalizedParamInterface>(new ParamHarmFactor),
  };
  _cutoff_param_ptr = param_arr[0].get();
  _reso_param_ptr = param_arr[1].get();
  _nbr_band_param_ptr = param_arr[2].get();
  _drive_param_ptr = param_arr[3].get();
  _routing_param_ptr = param_arr[4].get();
  _spacing_param_ptr = param_arr[5].get();
  for (int index = 0; index < 6; ++index) param_arr[index]->init(default_nat_arr[index], 2);
  for (auto& param : param_arr) add_param(param);
  // Registering for notification after add_param means every later change of any of the six
  // parameters raises _param_change_flag.
  for (auto& param : param_arr) param->set_notified(this);

  for (ShapedBiquad& filter : _main_filter_arr) filter.set_shape(FilterShape::low_pass);
  // The tap stage works in _work_arr, which it receives here before any band is set.
  _tap_stage.init(*this, &_work_arr[0][0]);
  // The stereo flags must be known before processing, since process_sub_block picks its road from
  // them.
  update_stereo();

  // Every parameter answers its own NRPN until the settings bind it otherwise.
  if (mppi::MidiMgr* midi_mgr_ptr = (_host_ptr != nullptr) ? _host_ptr->use_midi_mgr() : nullptr) {
    midi_mgr_ptr->load_autobind_settings(get_info_str("plugin_name"));
    midi_mgr_ptr->reset_bindings();
  }
  // The result of init_settings is the result of init.
  return init_settings();
}

// Sets each parameter to its natural default and pushes the change through on_change and its
// notified object. The closing reset clears the flag again and jumps every ramp to the new values,
// so defaults take effect without a glide.
void TalvioDsp::set_default_state() {
  for (int index = 0; index < 6; ++index) {
    mppi::NormalizedParamInterface& param = use_param(index);
    param.set_nat_val(default_nat_arr[index]);
    param.set_nrm_val(param.conv_nat_to_nrm(default_nat_arr[index]));
    param.on_change();
    if (mppi::NotifiedInterface* notified_ptr = param.use_notified()) notified_ptr->notify(param);
  }
  _param_change_flag.store(true, std::memory_order_release);
  _tap_stage.set_default_state();
  reset();
}

void TalvioDsp::deinit() { release_params(); }

// Existing cutoffs are limited again and redesigned, because a lower rate can put an old cutoff
// above the new Nyquist limit.
void TalvioDsp::set_sample_freq(float fs) {
  _sample_freq = fs;
  _tap_stage.set_sample_freq(fs);
  for (ShapedBiquad& filter : _main_filter_arr) {
    filter.set_sample_freq(fs);
    filter.set_freq(limit_freq(filter.get_freq()));
    filter.transform_s_to_z();
  }
  _cutoff_ramp.set_sample_freq(fs);
  _reso_ramp.set_sample_freq(fs);
  _spacing_ramp.set_sample_freq(fs);
  _drive_ramp.set_sample_freq(fs);
}

// Unknown keys give 0.
double TalvioDsp::get_info_num(const char* key_ptr) const {
  if (std::strcmp(key_ptr, "can_mono") == 0) return 1.0;
  if (std::strcmp(key_ptr, "can_scaled_val") == 0) return 0.0;
  if (std::strcmp(key_ptr, "plugin_version") == 0) return 1.6;
  return 0.0;
}

// Unknown keys give an empty string.
std::string TalvioDsp::get_info_str(const char* key_ptr) const {
  if (std::strcmp(key_ptr, "plugin_name") == 0) return mppi::PluginInfo::use_instance().get_product_name();
  if (std::strcmp(key_ptr, "manufacturer") == 0) return "Tarvel";
  if (std::strcmp(key_ptr, "plugin_category") == 0) return "effect";
  return std::string();
}

// Ramps are set, not targeted, so processing starts exactly on the current parameter values. The
// flag is cleared first so the next update_ctrl does not start a glide toward values already
// reached.
void TalvioDsp::reset() {
  _param_change_flag.store(false, std::memory_order_relaxed);
  _cutoff_ramp.set_value(float(read_nat<ParamCutFreq>(_cutoff_param_ptr)));
  _reso_ramp.set_value(float(read_nat<ParamReso>(_reso_param_ptr)));
  _spacing_ramp.set_value(float(read_nat<ParamHarmFactor>(_spacing_param_ptr)));
  _drive_ramp.set_value(float(read_nat<ParamDistoGain>(_drive_param_ptr)));

  // A reset starts from silence: whatever the filter held belonged to
  // another rate or another stream.
  for (ShapedBiquad& filter : _main_filter_arr) filter.clear_buffers();
  update_main_filters();

  update_bands();
  _nbr_bands = round_int(read_nat<ParamNbrBand>(_nbr_band_param_ptr));
  // Equal counts keep the next update_ctrl from treating the reset as a band count change.
  _nbr_bands_prev = _nbr_bands;
  // init_bands overwrites the three band counts update_bands just set, so no band fades in or out
  // after a reset.
  init_bands();
  _tap_stage.reset();
}

// Only the parameters both sides have are loaded, and values equal to the current one are skipped,
// so an unchanged parameter is not applied again.
void TalvioDsp::load_prog(const mppi::ProgramSlot& prog) {
  const int nbr = std::min(NBR_PARAM, prog.get_nbr_param());
  for (int index = 0; index < nbr; ++index) {
    mppi::NormalizedParamInterface& param = use_param(index);
    const float nrm = prog[index];
    if (nrm != param.get_nrm_val()) param.apply_nrm_val(nrm);
  }
}

void TalvioDsp::store_prog(mppi::ProgramSlot& prog) {
  prog.set_nbr_param(NBR_PARAM);
  for (int index = 0; index < NBR_PARAM; ++index) prog[index] = use_param(index).get_nrm_val();
}

// The step covers the distance in 640 samples (0.0015625 = 1/640), ten sub-blocks of 64. Example:
// from 0 to 1 the step is 0.0015625 per sample. mix_main advances the gain, and update_ctrl snaps
// it to the target once it has passed.
void TalvioDsp::set_main_gain(double gain) {
  _main_gain_tgt = gain;
  _main_gain_step = (gain - _main_gain) * 0.0015625;
}

// A null set sends every kernel call to the scalar loops, here and in the tap stage.
void TalvioDsp::set_kernels(const SignalKernels* kernels_ptr) {
  _kernels_ptr = kernels_ptr;
  _tap_stage.set_kernels(kernels_ptr);
}

void TalvioDsp::fix_main_gain() {
  _main_gain = _main_gain_tgt;
  _main_gain_step = 0;
}

// Control rate

void TalvioDsp::update_stereo() {
  // Without a host the flags keep their previous values.
  if (_host_ptr != nullptr) {
    _stereo_in_flag = _host_ptr->is_input_connected(0, 1);
    _stereo_out_flag = _host_ptr->is_output_connected(0, 1);
  }
  _tap_stage.set_stereo(_stereo_out_flag);
}

// Below Nyquist whatever the cutoff, so that the designed low-pass stays
// stable at low sample rates. Before a rate is set, the filter's own rate
// stands in.
float TalvioDsp::limit_freq(float f) const {
  // Example: at 22050 Hz the ceiling is 0.475 * 22050 = 10473.75 Hz, so a 12000 Hz cutoff is
  // designed at 10473.75 Hz.
  const float fs = (_sample_freq > 0) ? _sample_freq : _main_filter_arr[0].get_sample_freq();
  return std::min(f, 0.475f * fs);
}

// Only the left section is designed; the right copies its settings, so both channels always share
// one design.
void TalvioDsp::update_main_filters() {
  ShapedBiquad& left = _main_filter_arr[0];
  left.set_freq(limit_freq(_cutoff_ramp.get_value()));
  left.set_reso(_reso_ramp.get_value());
  left.update();
  _main_filter_arr[1].copy_settings(left);
}

// The drive ramp ticks on every update, while cutoff, resonance and spacing tick only while moving
// or when the layout must change. _nbr_bands_prev takes the last value before the new read, so the
// comparison below sees changes between consecutive updates.
void TalvioDsp::update_ctrl(int nbr_spl) {
  update_stereo();
  if (_param_change_flag.exchange(false, std::memory_order_acquire)) {
    _cutoff_ramp.set_target(float(read_nat<ParamCutFreq>(_cutoff_param_ptr)));
    _reso_ramp.set_target(float(read_nat<ParamReso>(_reso_param_ptr)));
    _spacing_ramp.set_target(float(read_nat<ParamHarmFactor>(_spacing_param_ptr)));
    _drive_ramp.set_target(float(read_nat<ParamDistoGain>(_drive_param_ptr)));
  }
  _drive_ramp.tick(nbr_spl);
  _nbr_bands_prev = _nbr_bands;
  _nbr_bands = round_int(read_nat<ParamNbrBand>(_nbr_band_param_ptr));

  // The bands follow the cutoff also in the update in which it arrives, so
  // that they end on the harmonics of the value it reached.
  const bool cutoff_moving_flag = _cutoff_ramp.is_moving();
  if (cutoff_moving_flag || _reso_ramp.is_moving()) {
    _cutoff_ramp.tick(nbr_spl);
    _reso_ramp.tick(nbr_spl);
    update_main_filters();
  }
  if (_spacing_ramp.is_moving() || cutoff_moving_flag || _nbr_bands != _nbr_bands_prev) {
    _spacing_ramp.tick(nbr_spl);
    update_bands();
  }
  _tap_stage.update_ctrl(nbr_spl);
  // The product is negative only once the gain has passed its target in the direction of the step.
  // Example: target 1, step +0.0015625, gain 1.0008 gives (1 - 1.0008) * 0.0015625 < 0, so the
  // gain snaps to 1.
  if ((_main_gain_tgt - _main_gain) * _main_gain_step < 0) fix_main_gain();
}

// nbr_wanted is the band parameter minus one, clamped to 0..MAX_NBR_BANDS. limit is how many
// multiples of base fit below 0.475 fs. Example: 48000 Hz, cutoff 1000, spacing 2 gives base 2000
// and floor(22800 / 2000) = 11, so limit is 11 unless MAX_NBR_BANDS is smaller.
void TalvioDsp::calc_band_layout(int& nbr_wanted, int& limit) const {
  nbr_wanted = fnc_limit(round_int(read_nat<ParamNbrBand>(_nbr_band_param_ptr)) - 1, 0, FilterTapStage::MAX_NBR_BANDS);
  const float base = _cutoff_ramp.get_value() * _spacing_ramp.get_value();
  const double nbr_fit = std::floor(0.475 * _sample_freq / base);
  limit = int(fnc_limit(nbr_fit, 0.0, double(FilterTapStage::MAX_NBR_BANDS)));
}

// Band k sits at (k + 1) * base with Q k + 1, so each band's bandwidth f / Q stays equal to base.
void TalvioDsp::set_band_freqs(int nbr) {
  const float base = _cutoff_ramp.get_value() * _spacing_ramp.get_value();
  for (int band = 0; band < nbr; ++band) {
    _tap_stage.set_band_freq(float(band + 1) * base, band);
    _tap_stage.set_band_q(float(band + 1), band);
  }
}

// The processed count only grows here, the full count only shrinks, and the target is what is
// wanted, all capped by limit; the tap stage works between them. Example: with 6 processed, 3
// wanted and limit 11, it gives 6 processed, 3 full and 3 target.
void TalvioDsp::update_bands() {
  int nbr_wanted = 0;
  int limit = 0;
  calc_band_layout(nbr_wanted, limit);
  const int nbr_proc = std::min(std::max(nbr_wanted, _tap_stage.get_nbr_proc_bands()), limit);
  _tap_stage.set_nbr_proc_bands(nbr_proc);
  _tap_stage.set_nbr_full_bands(std::min(std::min(_tap_stage.get_nbr_full_bands(), nbr_wanted), limit));
  _tap_stage.set_nbr_tgt_bands(std::min(nbr_wanted, limit));
  set_band_freqs(nbr_proc);
}

// All three counts are set equal, so the layout starts settled.
void TalvioDsp::init_bands() {
  int nbr_wanted = 0;
  int limit = 0;
  calc_band_layout(nbr_wanted, limit);
  const int nbr = std::min(nbr_wanted, limit);
  _tap_stage.set_nbr_proc_bands(nbr);
  _tap_stage.set_nbr_full_bands(nbr);
  _tap_stage.set_nbr_tgt_bands(nbr);
  set_band_freqs(nbr);
}

// Audio rate

bool TalvioDsp::process(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) {
  // The given flag is returned as it came in.
  run_blocks(dst_arr, src_arr, nbr_spl, false);
  return flag;
}

bool TalvioDsp::process_twin(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) {
  run_blocks(dst_arr, src_arr, nbr_spl, true);
  return flag;
}

// Sub-blocks of at most 64 samples; the control update runs once per 64
// counted samples, before the sub-block in which the count reaches 64, and
// the count carries over from call to call.
void TalvioDsp::run_blocks(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool add_flag) {
  update_stereo();
  for (int pos = 0; pos < nbr_spl; pos += BLOCK_LEN) {
    const int n = std::min(nbr_spl - pos, BLOCK_LEN);
    _ctrl_spl_count += n;
    if (_ctrl_spl_count >= BLOCK_LEN) {
      update_ctrl(BLOCK_LEN);
      _ctrl_spl_count -= BLOCK_LEN;
    }
    process_sub_block(dst_arr, src_arr, pos, n, add_flag);
  }
}

// The six roads (routing x channel layout), replacing the outputs or, for
// the twin, adding into them. "Post" distorts bank plus main branch, "Pre"
// only the main branch.
void TalvioDsp::process_sub_block(float* const* dst_arr, const float* const* src_arr, int pos, int n, bool add_flag) {
  const float* x_l = src_arr[0] + pos;
  const float* x_r = src_arr[1] + pos;
  float* y_l = dst_arr[0] + pos;
  float* y_r = dst_arr[1] + pos;
  const float* x_arr[2] = {x_l, x_r};
  float* y_arr[2] = {y_l, y_r};
  const float* mono_arr[2] = {_mono_in_ptr, _mono_in_ptr};
  float* b_l = _band_out_arr[0];
  float* b_r = _band_out_arr[1];
  float* m_l = _main_out_arr[0];
  float* m_r = _main_out_arr[1];
  const float* const* m_arr = _main_out_arr;
  // The routing is read directly, not ramped, so a change of road takes effect at the next
  // sub-block.
  const bool post_flag = (_routing_param_ptr->get_nat_val() >= 0.5);

  if (post_flag) {
    if (!_stereo_in_flag) {
      _tap_stage.process_block(_band_out_arr, x_arr, n);
      run_main(0, m_l, x_l, n);
      mix_main_mono(_band_out_arr, m_arr, n);
      if (!add_flag) {
        shape_table_mono(y_l, b_l, n);
        // The mono result is copied to the right output only when it exists.
        if (_stereo_out_flag) std::copy(y_l, y_l + n, y_r);
      } else {
        shape_exact_mono_add(y_l, b_l, n);
        if (_stereo_out_flag) shape_exact_mono_add(y_r, b_l, n);
      }
    } else if (!_stereo_out_flag) {
      // The bank and the main branch both read the averaged input through _mono_in_ptr.
      downmix(_mono_in_ptr, x_l, x_r, n);
      _tap_stage.process_block(_band_out_arr, mono_arr, n);
      run_main(0, m_l, _mono_in_ptr, n);
      mix_main_mono(_band_out_arr, m_arr, n);
      if (!add_flag) {
        shape_table_mono(y_l, b_l, n);
      } else {
        shape_exact_mono_add(y_l, b_l, n);
      }
    } else {
      // When the tap stage takes the main sections, it runs them in its own pass into
      // _main_out_arr; otherwise they run separately.
      if (_tap_stage.takes_main(_main_filter_arr)) {
        _tap_stage.process_block_with_main(_band_out_arr, x_arr, n, _main_filter_arr, _main_out_arr);
      } else {
        _tap_stage.process_block(_band_out_arr, x_arr, n);
        run_main_stereo(m_l, m_r, x_l, x_r, n);
      }
      mix_main_stereo(_band_out_arr, m_arr, n);
      if (!add_flag) {
        // The stereo road uses the exact double-precision curve in both modes, while the mono
        // replace roads use the table.
        shape_exact_stereo(y_l, y_r, b_l, b_r, n);
      } else {
        shape_exact_stereo_add(y_l, y_r, b_l, b_r, n);
      }
    }
  } else {
    // The bank goes straight to the outputs, or to the band blocks first
    // when it is to be added.
    float* const* bank_arr = add_flag ? _band_out_arr : y_arr;
    if (!_stereo_in_flag) {
      run_main(0, m_l, x_l, n);
      // In "pre" only the main branch is shaped, in place, before it is mixed with the bank.
      shape_table_mono(m_l, m_l, n);
      _tap_stage.process_block(bank_arr, x_arr, n);
      mix_main_mono(bank_arr, m_arr, n);
      if (!add_flag) {
        // y_l holds the bank plus the main branch at this point.
        if (_stereo_out_flag) std::copy(y_l, y_l + n, y_r);
      } else {
        add_mono(y_l, b_l, n);
        if (_stereo_out_flag) add_mono(y_r, b_l, n);
      }
    } else if (!_stereo_out_flag) {
      downmix(_mono_in_ptr, x_l, x_r, n);
      run_main(0, m_l, _mono_in_ptr, n);
      shape_table_mono(m_l, m_l, n);
      _tap_stage.process_block(bank_arr, mono_arr, n);
      mix_main_mono(bank_arr, m_arr, n);
      // With no right output, only the left sum is added.
      if (add_flag) add_mono(y_l, b_l, n);
    } else {
      // The inputs may be the outputs: the main branch reads them before
      // the bank writes.
      if (_tap_stage.takes_main(_main_filter_arr)) {
        _tap_stage.process_block_with_main(bank_arr, x_arr, n, _main_filter_arr, _main_out_arr);
        // The main branch is shaped in place after the combined pass has filled _main_out_arr.
        shape_exact_stereo(m_l, m_r, m_l, m_r, n);
      } else {
        run_main_stereo(m_l, m_r, x_l, x_r, n);
        shape_exact_stereo(m_l, m_r, m_l, m_r, n);
        _tap_stage.process_block(bank_arr, x_arr, n);
      }
      mix_main_stereo(bank_arr, m_arr, n);
      if (add_flag) add_stereo(y_l, y_r, b_l, b_r, n);
    }
  }
}

void TalvioDsp::run_main(int chn, float* dst_ptr, const float* src_ptr, int n) {
  _main_filter_arr[chn].process_block_anti_denormal(dst_ptr, src_ptr, n);
}

// Both channels in two lanes when their sections are in step (they always
// are once stereo has run a block).
void TalvioDsp::run_main_stereo(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr,
                                int n) {
  ShapedBiquad& left = _main_filter_arr[0];
  ShapedBiquad& right = _main_filter_arr[1];
  // The paired kernel needs both sections at the same pair parity. Without kernels, or when they
  // differ, each channel runs on its own.
  if (_kernels_ptr == nullptr || left.get_mem_pos() != right.get_mem_pos()) {
    run_main(0, dst_0_ptr, src_0_ptr, n);
    run_main(1, dst_1_ptr, src_1_ptr, n);
    return;
  }
  float coef_arr[2][5];
  float hist_arr[2][4];
  for (int chn = 0; chn < 2; ++chn) {
    const ShapedBiquad& filter = _main_filter_arr[chn];
    filter.get_coefs(coef_arr[chn][0], coef_arr[chn][1], coef_arr[chn][2], coef_arr[chn][3], coef_arr[chn][4]);
    filter.get_history(hist_arr[chn][0], hist_arr[chn][1], hist_arr[chn][2], hist_arr[chn][3]);
  }
  const int mem_pos = left.get_mem_pos();
  _kernels_ptr->run_main_pair(dst_0_ptr, dst_1_ptr, src_0_ptr, src_1_ptr, n, coef_arr, hist_arr, mem_pos);
  for (int chn = 0; chn < 2; ++chn) {
    _main_filter_arr[chn].set_history(hist_arr[chn][0], hist_arr[chn][1], hist_arr[chn][2], hist_arr[chn][3],
                                      mem_pos ^ (n & 1));
  }
}

void TalvioDsp::mix_main_mono(float* const* dst_arr, const float* const* src_arr, int n) {
  mix_main(dst_arr, src_arr, 1, n);
}

void TalvioDsp::mix_main_stereo(float* const* dst_arr, const float* const* src_arr, int n) {
  mix_main(dst_arr, src_arr, 2, n);
}

// With no bank band computed the main branch replaces the outputs, else it
// is added. The gain moves by its step per sample until the control update
// stops it.
void TalvioDsp::mix_main(float* const* dst_arr, const float* const* src_arr, int nbr_chn, int n) {
  // With no band processed the bank wrote nothing to dst, so the main branch must replace rather
  // than add.
  const bool add_flag = (_tap_stage.get_nbr_proc_bands() != 0);
  auto put = [&](int i, float g) {
    for (int chn = 0; chn < nbr_chn; ++chn) {
      const float v = g * src_arr[chn][i];
      if (add_flag) {
        dst_arr[chn][i] += v;
      } else {
        dst_arr[chn][i] = v;
      }
    }
  };
  // A settled gain is applied as one float. A moving gain advances in double per sample and is
  // stored back, so the glide continues in the next sub-block.
  if (_main_gain == _main_gain_tgt) {
    const float g = float(_main_gain);
    for (int i = 0; i < n; ++i) put(i, g);
  } else {
    double g = _main_gain;
    for (int i = 0; i < n; ++i) {
      put(i, float(g));
      g += _main_gain_step;
    }
    _main_gain = g;
  }
}

void TalvioDsp::shape_table_mono(float* dst_ptr, const float* src_ptr, int n) const {
  const float drive = _drive_ramp.get_value();
  if (_kernels_ptr != nullptr) {
    _kernels_ptr->shape_table(dst_ptr, src_ptr, n, drive);
    return;
  }
  // The scalar fallback multiplies by drive in float before the curve.
  for (int i = 0; i < n; ++i) dst_ptr[i] = DistShaper::process_sample(drive * src_ptr[i]);
}

void TalvioDsp::shape_exact_stereo(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr,
                                   int n) const {
  // Drive is widened to double so that the product and the curve are computed in double precision.
  const double drive = _drive_ramp.get_value();
  if (_kernels_ptr != nullptr) {
    _kernels_ptr->shape_exact(dst_0_ptr, src_0_ptr, n, drive);
    _kernels_ptr->shape_exact(dst_1_ptr, src_1_ptr, n, drive);
    return;
  }
  for (int i = 0; i < n; ++i) {
    dst_0_ptr[i] = float(DistShaper::shape_exact(src_0_ptr[i] * drive));
    dst_1_ptr[i] = float(DistShaper::shape_exact(src_1_ptr[i] * drive));
  }
}

void TalvioDsp::shape_exact_mono_add(float* dst_ptr, const float* src_ptr, int n) const {
  const double drive = _drive_ramp.get_value();
  if (_kernels_ptr != nullptr) {
    _kernels_ptr->shape_exact_add(dst_ptr, src_ptr, n, drive);
    return;
  }
  for (int i = 0; i < n; ++i) dst_ptr[i] += float(DistShaper::shape_exact(src_ptr[i] * drive));
}

void TalvioDsp::shape_exact_stereo_add(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr,
                                       const float* src_1_ptr, int n) const {
  const double drive = _drive_ramp.get_value();
  if (_kernels_ptr != nullptr) {
    _kernels_ptr->shape_exact_add(dst_0_ptr, src_0_ptr, n, drive);
    _kernels_ptr->shape_exact_add(dst_1_ptr, src_1_ptr, n, drive);
    return;
  }
  for (int i = 0; i < n; ++i) {
    dst_0_ptr[i] += float(DistShaper::shape_exact(src_0_ptr[i] * drive));
    dst_1_ptr[i] += float(DistShaper::shape_exact(src_1_ptr[i] * drive));
  }
}

void TalvioDsp::add_mono(float* dst_ptr, const float* src_ptr, int n) {
  for (int i = 0; i < n; ++i) dst_ptr[i] += src_ptr[i];
}

void TalvioDsp::add_stereo(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr, int n) {
  for (int i = 0; i < n; ++i) {
    dst_0_ptr[i] += src_0_ptr[i];
    dst_1_ptr[i] += src_1_ptr[i];
  }
}

// Averages the channels. Example: 1 and 0 give 0.5.
void TalvioDsp::downmix(float* dst_ptr, const float* src_0_ptr, const float* src_1_ptr, int n) {
  for (int i = 0; i < n; ++i) dst_ptr[i] = (src_0_ptr[i] + src_1_ptr[i]) * 0.5f;
}
