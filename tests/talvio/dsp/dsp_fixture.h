// A DSP set up as the framework sets it up, with a host adapter whose pin
// connections the test chooses, and small helpers to drive it.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dsp/TalvioDsp.h"
#include "mppi/HostDspInterface.h"
#include "mppi/ParamReorder.h"

namespace dsp_fixture {

enum Index { CUTOFF = 0, RESO, NBR_BANDS, DRIVE, ROUTING, SPACING, EVOLUTION, TONE };

class FakeHost : public mppi::HostDspInterface {
 public:
  bool _stereo_in = false;
  bool _stereo_out = false;
  int _nbr_init = 0;

  int init() override { return ++_nbr_init, 0; }
  double get_info_num(const char*) override { return 0; }
  void get_time_info(mppi::TimeInfo&) override {}
  bool is_input_connected(int bus, int chn) override { return bus == 0 && (chn == 0 || _stereo_in); }
  bool is_output_connected(int bus, int chn) override { return bus == 0 && (chn == 0 || _stereo_out); }
  mppi::MidiMgr* use_midi_mgr() override { return nullptr; }
  void* use_reserved() override { return nullptr; }
  bool can_change_param(int, int) override { return true; }
  bool lock_param(int, int) override { return true; }
  void unlock_param(int, int) override {}
  bool set_param_and_notify(int, float, int) override { return true; }
  bool notify_host_param(int, float, int) override { return true; }
  bool set_param(int, float, int) override { return true; }
  void apply_program(const mppi::ProgramSlot&, int) override {}
  // The DSP registers it as a settings client.
  mppi::ParamReorder& use_param_reorder() override { return _param_reorder; }
  void write_bank(mppi::BankManager&) override {}
  int start_bkg_task() override { return 0; }
  void stop_bkg_task() override {}
  std::string get_plugin_path() override { return std::string(); }

  mppi::ParamReorder _param_reorder;
};

struct Setup {
  float fs = 44100;
  bool stereo_in = false;
  bool stereo_out = false;
};

// Constructed, host set, init, default state, rate and reset, as the
// framework does it.
inline std::unique_ptr<TalvioDsp> make_dsp(const Setup& setup, FakeHost** host_ptr_ptr = nullptr) {
  auto dsp = std::make_unique<TalvioDsp>();
  auto* host = new FakeHost;
  host->_stereo_in = setup.stereo_in;
  host->_stereo_out = setup.stereo_out;
  dsp->set_host(host);
  dsp->init();
  dsp->set_default_state();
  dsp->set_sample_freq(setup.fs);
  dsp->reset();
  if (host_ptr_ptr) *host_ptr_ptr = host;
  return dsp;
}

// Sets a parameter to a natural value the way the framework does (through
// its normalised value) and answers the natural value it got.
inline double set_nat(TalvioDsp& dsp, int index, double nat) {
  mppi::NormalizedParamInterface& param = dsp.use_param(index);
  param.apply_nrm_val(param.conv_nat_to_nrm(nat));
  return param.get_nat_val();
}

inline double nat(TalvioDsp& dsp, int index) { return dsp.use_param(index).get_nat_val(); }

// Runs stereo buffers through process (or process_twin) in host blocks.
inline void run(TalvioDsp& dsp, std::vector<float>& out_l, std::vector<float>& out_r, const std::vector<float>& in_l,
                const std::vector<float>& in_r, int block, bool twin = false) {
  const int total = int(in_l.size());
  for (int pos = 0; pos < total; pos += block) {
    const int n = std::min(block, total - pos);
    const float* src[2] = {in_l.data() + pos, in_r.data() + pos};
    float* dst[2] = {out_l.data() + pos, out_r.data() + pos};
    if (twin) {
      dsp.process_twin(dst, src, n, false);
    } else {
      dsp.process(dst, src, n, false);
    }
  }
}

}  // namespace dsp_fixture
