// The product's DSP object: what the plug-in framework drives through
// mppi::DspInterface. It owns the eight parameters (six itself, "Evolution"
// and "Tone" through its band bank), the band bank, the two main low-pass
// filters (one per channel) and the distortion.
//
// Signal path per sub-block of at most 64 samples: the main low-pass at the
// cutoff ("Resonance" its Q) and the band bank run in parallel; the main
// branch is mixed into the bank with a gain that follows "Tone". "Post"
// distorts the sum, "Pre" only the main branch. Mono paths use the tabled
// distortion curve, stereo paths the exact one.
//
// Parameters are written on any thread; their notify only raises a flag,
// and the audio thread reads the natural values at its next control update
// (every 64 samples), smoothing cutoff, resonance, spacing and drive over
// 0.1 s. Nothing on the audio path allocates, locks or calls the system.
//
//   TalvioDsp* dsp = new TalvioDsp;
//   dsp->set_host(adapter);  dsp->init();  dsp->set_default_state();
//   dsp->set_sample_freq(48000);  dsp->reset();
//   dsp->process(out, in, nbr_spl, false);   // audio thread
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dsp/DistShaper.h"
#include "dsp/FilterTapStage.h"
#include "dsp/LinearRamp.h"
#include "dsp/ShapedBiquad.h"
#include "dsp/SignalKernels.h"
#include "mppi/BusInfo.h"
#include "mppi/MidiReceiverInterface.h"
#include "mppi/NotifiedInterface.h"
#include "mppi/NotifierInterface.h"
#include "mppi/PluginInternal.h"
#include "mppi/SettingDspMixin.h"

class TalvioDsp : public mppi::MidiReceiverInterface,
                  public mppi::NotifiedInterface,
                  public mppi::NotifierInterface,
                  public mppi::PluginInternal,
                  public mppi::SettingDspMixin {
 public:
  static constexpr int NBR_PARAM = 8;
  static constexpr int BLOCK_LEN = 64;

  TalvioDsp();
  ~TalvioDsp() override;
  TalvioDsp(const TalvioDsp&) = delete;
  TalvioDsp& operator=(const TalvioDsp&) = delete;

  // mppi::NotifiedInterface
  void notify(mppi::NotifierInterface& notifier) override;

  // mppi::DspInterface
  int init() override;
  void set_default_state() override;
  void deinit() override;
  mppi::HostDspInterface* get_host() const override { return _host_ptr; }
  void set_host(mppi::HostDspInterface* host_ptr) override { _host_ptr = host_ptr; }
  mppi::GuiInterface* get_gui() const override { return _gui_ptr; }
  void set_gui(mppi::GuiInterface* gui_ptr) override { _gui_ptr = gui_ptr; }
  int get_nbr_in_buses() const override { return 1; }
  const mppi::BusInfo& use_in_bus(int) const override { return _in_bus; }
  int get_nbr_out_buses() const override { return 1; }
  const mppi::BusInfo& use_out_bus(int) const override { return _out_bus; }
  int get_min_sample_freq() const override { return 4000; }
  int get_max_sample_freq() const override { return 384000; }
  void set_sample_freq(float fs) override;
  int get_nbr_param() const override { return NBR_PARAM; }
  mppi::NormalizedParamInterface& use_param(int index) override { return use_added_param(index); }
  void set_prog_name(const std::string& name) override { _prog_name = name; }
  std::string get_prog_name() const override { return _prog_name; }
  void set_extra_param(int, float) override {}
  void update_bank(basic::LockFreeBuffer<mppi::BankManager>&) override {}
  double get_info_num(const char* key_ptr) const override;
  std::string get_info_str(const char* key_ptr) const override;
  void reset() override;
  void set_tempo(float) override {}
  void notify_gui_close() override {}
  void reserved_1() override {}
  mppi::BkgInterface* create_bkg_task() override { return nullptr; }
  basic::SerializableInterface* use_bank_serializer() override { return nullptr; }
  int reserved_2() override { return 0; }
  void load_prog(const mppi::ProgramSlot& prog) override;
  void store_prog(mppi::ProgramSlot& prog) override;
  bool process(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) override;
  bool process_twin(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) override;

  // Called by the band bank: the main branch's gain heads for gain over 640
  // samples, or stands at its target at once.
  void set_main_gain(double gain);
  void fix_main_gain();

  // The vector kernels of the band bank and the distortion; nullptr runs
  // the scalar reference forms. The processor's widest set by default.
  void set_kernels(const SignalKernels* kernels_ptr);
  const SignalKernels* get_kernels() const { return _kernels_ptr; }

  // For inspection
  const FilterTapStage& use_tap_stage() const { return _tap_stage; }
  FilterTapStage& use_tap_stage() { return _tap_stage; }
  double get_main_gain() const { return _main_gain; }

 private:
  enum Work { W_BAND_L = 0, W_BAND_R, W_MAIN_L, W_MAIN_R, W_MONO, W_SCRATCH_0, W_SCRATCH_1, W_NBR };

  void update_stereo();
  void update_ctrl(int nbr_spl);
  void update_bands();
  void init_bands();
  // The band count wanted and the number of band frequencies below 0.475 fs.
  void calc_band_layout(int& nbr_wanted, int& limit) const;
  void set_band_freqs(int nbr);
  float limit_freq(float f) const;
  void update_main_filters();

  void run_blocks(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool add_flag);
  // One sub-block of n samples at the given offset.
  void process_sub_block(float* const* dst_arr, const float* const* src_arr, int pos, int n, bool add_flag);
  void run_main(int chn, float* dst_ptr, const float* src_ptr, int n);
  void run_main_stereo(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr, int n);
  void mix_main_mono(float* const* dst_arr, const float* const* src_arr, int n);
  void mix_main_stereo(float* const* dst_arr, const float* const* src_arr, int n);
  void mix_main(float* const* dst_arr, const float* const* src_arr, int nbr_chn, int n);

  void shape_table_mono(float* dst_ptr, const float* src_ptr, int n) const;
  void shape_exact_stereo(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr,
                          int n) const;
  void shape_exact_mono_add(float* dst_ptr, const float* src_ptr, int n) const;
  void shape_exact_stereo_add(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr,
                              int n) const;
  static void add_mono(float* dst_ptr, const float* src_ptr, int n);
  static void add_stereo(float* dst_0_ptr, float* dst_1_ptr, const float* src_0_ptr, const float* src_1_ptr, int n);
  static void downmix(float* dst_ptr, const float* src_0_ptr, const float* src_1_ptr, int n);

  DistShaper _shaper;                           // Builds the shared table
  mppi::HostDspInterface* _host_ptr = nullptr;  // Owned
  mppi::GuiInterface* _gui_ptr = nullptr;
  const SignalKernels* _kernels_ptr = &SignalKernels::best();
  FilterTapStage _tap_stage;
  mppi::BusInfo _in_bus{2};
  mppi::BusInfo _out_bus{2};
  int32_t _ctrl_spl_count = 0;
  bool _stereo_in_flag = false;
  bool _stereo_out_flag = false;
  float _sample_freq = 0;
  // Set by notify on the thread of the change, taken by the control update.
  std::atomic<bool> _param_change_flag{true};
  std::string _prog_name = "Velbrin default";

  LinearRamp _cutoff_ramp;  // Hz
  mppi::NormalizedParamInterface* _cutoff_param_ptr = nullptr;
  LinearRamp _reso_ramp;
  mppi::NormalizedParamInterface* _reso_param_ptr = nullptr;
  mppi::NormalizedParamInterface* _nbr_band_param_ptr = nullptr;
  int32_t _nbr_bands_prev = 1;
  int32_t _nbr_bands = 1;
  LinearRamp _spacing_ramp;
  mppi::NormalizedParamInterface* _spacing_param_ptr = nullptr;
  LinearRamp _drive_ramp;
  mppi::NormalizedParamInterface* _drive_param_ptr = nullptr;
  mppi::NormalizedParamInterface* _routing_param_ptr = nullptr;

  double _main_gain_tgt = 0.5;
  double _main_gain = 0.5;
  double _main_gain_step = 0;

  alignas(64) float _work_arr[W_NBR][BLOCK_LEN] = {};
  ShapedBiquad _main_filter_arr[2];
  float* _main_out_arr[2] = {_work_arr[W_MAIN_L], _work_arr[W_MAIN_R]};
  float* _band_out_arr[2] = {_work_arr[W_BAND_L], _work_arr[W_BAND_R]};
  float* _mono_in_ptr = _work_arr[W_MONO];
};
