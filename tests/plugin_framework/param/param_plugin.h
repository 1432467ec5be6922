// The parameter road's test plug-in: the framework's entry point builds the
// Windows plug-in object around a test DSP and a test editor inside the test
// program, and our test host drives it through the VST 2.4 interface. The
// test reaches the DSP, the editor and their host adapters directly, and moves
// the clock that the priority list reads (win32test::advance_clock_ms).
//
//   param_test::setup() = param_test::DspSetup();   // what the next DSP is like
//   param_test::Effect e = param_test::open_effect();
//   e.editor_host().set_param_and_notify(2, 0.5f, 150);   // an editor drag step
//   e.fx->log().edits();                                  // "B2 A2"
#pragma once

#include <cfenv>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StubDsp.h"
#include "VstHost.h"
#include "mppi/BkgInterface.h"
#include "mppi/Vst2WinPlugin.h"

namespace param_test {

// An editor control's source code: ranks above the host (100) and a bound
// MIDI controller (125), below a program the host selects (200).
constexpr int EDITOR = 150;

// A parameter with a natural range lo..hi, linear in the normalised value.
struct ParamSpec {
  std::string name;
  std::string unit;
  int type = 0;  // 0 continuous, 1 integer-valued
  double lo = 0.0;
  double hi = 10.0;
};

// What the next DSP is made of and answers.
struct DspSetup {
  std::vector<ParamSpec> param_arr;  // empty: eight continuous "P0".."P7", 0..10
  int nbr_in_chn = 2;
  int nbr_out_chn = 2;
  std::map<std::string, double> info_num;
  std::map<std::string, std::string> info_str;
  bool with_bkg_task = false;
};
DspSetup& setup();

// A background task that counts its runs.
class CountingTask : public mppi::BkgInterface {
 public:
  void process() override { ++_nbr_runs; }
  int get_nbr_runs() const { return _nbr_runs; }

 private:
  std::atomic<int> _nbr_runs{0};
};

class RangeParam : public mppi::NormalizedParamInterface {
 public:
  explicit RangeParam(const ParamSpec& spec) : _spec(spec) {}
  void get_name(char* buf_ptr, int max_len) const override;
  void get_unit(char* buf_ptr, int max_len) const override;
  int get_type() const override { return _spec.type; }
  double conv_nrm_to_nat(float nrm) const override { return _spec.lo + (_spec.hi - _spec.lo) * nrm; }
  float conv_nat_to_nrm(double nat) const override { return static_cast<float>((nat - _spec.lo) / (_spec.hi - _spec.lo)); }
  // Records the rounding mode it ran under.
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override;
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override;

  mutable int _text_rounding = -1;

 private:
  ParamSpec _spec;
};

class ParamDsp : public stub::StubDsp {
 public:
  ParamDsp();
  ~ParamDsp() override;

  int init() override;
  void update_bank(basic::LockFreeBuffer<mppi::BankManager>& buf) override;
  void set_tempo(float bpm) override;
  mppi::BkgInterface* create_bkg_task() override;
  void load_prog(const mppi::ProgramSlot& prog) override;
  bool process(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) override;

  RangeParam& use_range_param(int index) { return static_cast<RangeParam&>(use_param(index)); }

  std::vector<float> _tempo_arr;      // every set_tempo
  std::vector<std::string> _bank_names;  // first program's name of every bank taken
  int _process_rounding = -1;
  int _load_rounding = -1;
  bool _throw_in_process = false;
  CountingTask* _task_ptr = nullptr;  // the one task answered (deleted by the plug-in object)
  int _nbr_task_asked = 0;

 private:
  DspSetup _setup;
};

class ParamGui : public stub::StubGui {
 public:
  struct Shown {
    int index;
    float value;
    int source;
  };
  void set_param_val(int index, float nrm, int source) override { _shown.push_back({index, nrm, source}); }
  void get_size(int& width, int& height) override {
    width = _width;
    height = _height;
  }
  void get_max_size(int& width, int& height) override {
    width = 2 * _width;
    height = 2 * _height;
  }
  int open(void* parent_ptr) override {
    _parent_arr.push_back(parent_ptr);
    return _open_result;
  }
  void close() override { ++_nbr_close; }
  void on_bank_update(mppi::BankManager& bank) override;

  std::vector<Shown> _shown;
  std::vector<void*> _parent_arr;
  std::vector<std::string> _bank_hook_names;
  int _width = 320;
  int _height = 200;
  int _open_result = 0;
  int _nbr_close = 0;
};

// An effect made by the entry point, with its parts.
struct Effect {
  std::unique_ptr<vsthost::HostedEffect> fx;
  mppi::Vst2WinPlugin* plugin = nullptr;
  ParamDsp* dsp = nullptr;
  ParamGui* gui = nullptr;

  AEffect* effect() const { return fx->effect(); }
  mppi::HostDspInterface& dsp_host() const { return *dsp->get_host(); }
  mppi::HostGuiInterface& editor_host() const { return *gui->get_host(); }
};
Effect open_effect(const vsthost::HostConfig& config = vsthost::HostConfig());

// The plug-in's entry point, as a library would export it.
AEffect* entry(audioMasterCallback audio_master);

}  // namespace param_test
