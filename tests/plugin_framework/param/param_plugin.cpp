/*
 * Implements the parts of the test plug-in. `setup()` holds the `DspSetup` that each new
 * `ParamDsp` copies when it is built, so a test must fill it before calling `open_effect`. `init`
 * makes the parameters from that copy. The overrides record rounding modes, bank names and tempos
 * for the tests to check. `open_effect` loads the effect through `entry` and gets the plug-in, DSP
 * and editor objects back from the `AEffect`.
 */
#include "param_plugin.h"

#include <cstdio>
#include <cstdlib>

#include "mppi/BankManager.h"
#include "mppi/PluginEntry.h"

namespace param_test {

DspSetup& setup() {
  // A function-local static, one for the whole program: each DSP copies it, so a later change does
  // not reach a DSP already built.
  static DspSetup next;
  return next;
}

void RangeParam::get_name(char* buf_ptr, int max_len) const { std::snprintf(buf_ptr, max_len, "%s", _spec.name.c_str()); }

void RangeParam::get_unit(char* buf_ptr, int max_len) const { std::snprintf(buf_ptr, max_len, "%s", _spec.unit.c_str()); }

void RangeParam::conv_nat_to_str(double nat, char* buf_ptr, int max_len) const {
  _text_rounding = std::fegetround();
  std::snprintf(buf_ptr, max_len, "%.2f", nat);
}

double RangeParam::conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const {
  char* end_ptr = nullptr;
  const double val = std::strtod(txt_ptr, &end_ptr);
  // `ok` is true as soon as `strtod` reads any characters, so "3.5x" is accepted and "abc" gives 0
  // with `ok` false.
  if (ok_ptr) *ok_ptr = end_ptr != txt_ptr;
  return val;
}

namespace {

int nbr_param_of(const DspSetup& dsp_setup) {
  // An empty list means eight default parameters.
  return dsp_setup.param_arr.empty() ? 8 : static_cast<int>(dsp_setup.param_arr.size());
}

}  // namespace

ParamDsp::ParamDsp() : stub::StubDsp(nbr_param_of(setup()), setup().nbr_in_chn, setup().nbr_out_chn), _setup(setup()) {
  for (const auto& [key, val] : _setup.info_num) _info_num[key] = val;
  for (const auto& [key, val] : _setup.info_str) _info_str[key] = val;
}

ParamDsp::~ParamDsp() = default;

int ParamDsp::init() {
  _calls.push_back("init");
  if (get_host()) get_host()->init();
  for (int index = 0; index < get_nbr_param(); ++index) {
    ParamSpec spec;
    if (_setup.param_arr.empty()) {
      spec.name = "P" + std::to_string(index);
      spec.unit = "u";
    } else {
      spec = _setup.param_arr[static_cast<size_t>(index)];
    }
    ParamPtr param_ptr(new RangeParam(spec));
    // Each parameter starts at the middle of its range: 0..10 starts at 5.
    param_ptr->init(spec.lo + 0.5 * (spec.hi - spec.lo), 2);
    param_ptr->set_notified(this);
    add_param(param_ptr);
  }
  return init_settings();
}

void ParamDsp::update_bank(basic::LockFreeBuffer<mppi::BankManager>& buf) {
  stub::StubDsp::update_bank(buf);
  _bank_names.push_back(buf.use_pending().use_program(0).get_name());
}

void ParamDsp::set_tempo(float bpm) {
  stub::StubDsp::set_tempo(bpm);
  _tempo_arr.push_back(bpm);
}

mppi::BkgInterface* ParamDsp::create_bkg_task() {
  ++_nbr_task_asked;
  // The call is counted even when no task is given.
  if (!_setup.with_bkg_task) return nullptr;
  // One shared task for both questions; the plug-in object deletes it.
  if (!_task_ptr) _task_ptr = new CountingTask;
  return _task_ptr;
}

void ParamDsp::load_prog(const mppi::ProgramSlot& prog) {
  // The mode is recorded before the base call, so the guard test sees the mode this entry point
  // ran under.
  _load_rounding = std::fegetround();
  stub::StubDsp::load_prog(prog);
}

bool ParamDsp::process(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) {
  _process_rounding = std::fegetround();
  // The throw comes after the mode is recorded, so the guard can be checked even when the DSP
  // raises.
  if (_throw_in_process) throw std::runtime_error("ParamDsp::process(): Cannot process.");
  return stub::StubDsp::process(dst_arr, src_arr, nbr_spl, flag);
}

void ParamGui::on_bank_update(mppi::BankManager& bank) { _bank_hook_names.push_back(bank.use_program(0).get_name()); }

AEffect* entry(audioMasterCallback audio_master) { return mppi::create_effect<ParamDsp, ParamGui>(audio_master); }

Effect open_effect(const vsthost::HostConfig& config) {
  Effect e;
  e.fx = vsthost::HostedEffect::create(&entry, config);
  // If loading fails, `plugin`, `dsp` and `gui` stay null.
  if (!e.fx) return e;
  // `object` holds an `AudioEffect*`, so it is cast to that type first and only then down to the
  // plug-in class.
  e.plugin = static_cast<mppi::Vst2WinPlugin*>(static_cast<AudioEffect*>(e.fx->effect()->object));
  e.dsp = dynamic_cast<ParamDsp*>(&e.plugin->use_dsp());
  e.gui = dynamic_cast<ParamGui*>(e.plugin->use_gui());
  return e;
}

}  // namespace param_test
