// A small DSP for framework tests: N parameters with a linear mapping
// (natural = 10 * normalised), buses and information keys set by the test, and
// a record of the calls the framework made.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "mppi/GuiInterface.h"
#include "mppi/HostDspInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/MidiReceiverInterface.h"
#include "mppi/NotifiedInterface.h"
#include "mppi/PluginInternal.h"
#include "mppi/SettingDspMixin.h"
#include "pengui/WindowInterface.h"

namespace stub {

// A test parameter whose natural value is ten times its normalised value, so 0.5 maps to 5.0 and
// back, with an optional shared counter of live instances.
class LinearParam : public mppi::NormalizedParamInterface {
 public:
  // When alive_ptr is given, construction increments and destruction decrements the pointed-to
  // counter, so after deinit a test can expect the counter back at its starting value.
  LinearParam(std::string name, int* alive_ptr = nullptr) : _name(std::move(name)), _alive_ptr(alive_ptr) {
    if (_alive_ptr) ++*_alive_ptr;
  }
  ~LinearParam() override {
    if (_alive_ptr) --*_alive_ptr;
  }
  // snprintf truncates to max_len - 1 characters and always terminates when max_len is positive.
  void get_name(char* buf_ptr, int max_len) const override { std::snprintf(buf_ptr, max_len, "%s", _name.c_str()); }
  void get_unit(char* buf_ptr, int max_len) const override { std::snprintf(buf_ptr, max_len, "u"); }
  double conv_nrm_to_nat(float nrm) const override { return 10.0 * nrm; }
  float conv_nat_to_nrm(double nat) const override { return static_cast<float>(nat / 10.0); }
  // Two decimals: a natural value of 5.0 prints as "5.00".
  void conv_nat_to_str(double nat, char* buf_ptr, int max_len) const override {
    std::snprintf(buf_ptr, max_len, "%.2f", nat);
  }
  // ok is true when strtod consumed at least one character, and trailing text is accepted: "3.5x"
  // gives 3.5 with ok true, while "" or "abc" gives 0.0 with ok false.
  double conv_str_to_nat(const char* txt_ptr, bool* ok_ptr) const override {
    char* end_ptr = nullptr;
    double val = std::strtod(txt_ptr, &end_ptr);
    if (ok_ptr) *ok_ptr = end_ptr != txt_ptr;
    return val;
  }

 private:
  std::string _name;
  int* _alive_ptr;
};

// Records lifecycle calls by name in _calls and counts notifications, blocks and bank updates so
// tests can check what the framework did and in which order.
class StubDsp : public mppi::MidiReceiverInterface,
                public mppi::NotifiedInterface,
                public mppi::NotifierInterface,
                public mppi::PluginInternal,
                public mppi::SettingDspMixin {
 public:
  // Each bus gets one name per channel, so two inputs become "in 0" and "in 1".
  explicit StubDsp(int nbr_param = 4, int nbr_in_chn = 2, int nbr_out_chn = 2)
      : _nbr_param(nbr_param), _in_bus(nbr_in_chn), _out_bus(nbr_out_chn) {
    _in_bus.set_name("In");
    _out_bus.set_name("Out");
    for (int chn = 0; chn < nbr_in_chn; ++chn) _in_bus.set_chn_name(chn, "in " + std::to_string(chn));
    for (int chn = 0; chn < nbr_out_chn; ++chn) _out_bus.set_chn_name(chn, "out " + std::to_string(chn));
    _info_str["plugin_name"] = "Stub";
    _info_str["manufacturer"] = "Tarvel";
    _info_str["plugin_category"] = "effect";
    _info_num["plugin_version"] = 1.6;
  }
  // The DSP owns whatever host was last passed to set_host and deletes it here, so that host must
  // be heap-allocated and deleted nowhere else.
  ~StubDsp() override { delete _host_ptr; }

  // Information maps are public so a test can add, change or remove keys before the framework
  // reads them.
  std::map<std::string, double> _info_num;
  std::map<std::string, std::string> _info_str;
  std::vector<std::string> _calls;
  // Incremented by notify, which the parameters reach because init registers this object with each
  // of them.
  int _nbr_notify = 0;
  // Read only inside init, so it must be set before init to reach the parameters.
  int* _alive_ptr = nullptr;

  // mppi::NotifiedInterface
  void notify(mppi::NotifierInterface&) override { ++_nbr_notify; }

  // mppi::DspInterface
  int init() override {
    _calls.push_back("init");
    // The host is initialised before any parameter is added, and the name "init" is recorded even
    // when no host is set.
    if (_host_ptr) _host_ptr->init();
    // A fresh set of parameters named P0, P1 and so on is created on each init, and deinit
    // releases them again.
    for (int index = 0; index < _nbr_param; ++index) {
      ParamPtr param_ptr(new LinearParam("P" + std::to_string(index), _alive_ptr));
      param_ptr->init(5.0, 2);
      param_ptr->set_notified(this);
      add_param(param_ptr);
    }
    // Whatever init_settings returns becomes the result of init.
    return init_settings();
  }
  void set_default_state() override { _calls.push_back("set_default_state"); }
  void deinit() override {
    _calls.push_back("deinit");
    release_params();
  }
  mppi::HostDspInterface* get_host() const override { return _host_ptr; }
  void set_host(mppi::HostDspInterface* host_ptr) override { _host_ptr = host_ptr; }
  mppi::GuiInterface* get_gui() const override { return _gui_ptr; }
  void set_gui(mppi::GuiInterface* gui_ptr) override { _gui_ptr = gui_ptr; }
  // There is exactly one input and one output bus, and the index argument is ignored.
  int get_nbr_in_buses() const override { return 1; }
  const mppi::BusInfo& use_in_bus(int) const override { return _in_bus; }
  int get_nbr_out_buses() const override { return 1; }
  const mppi::BusInfo& use_out_bus(int) const override { return _out_bus; }
  int get_min_sample_freq() const override { return 4000; }
  int get_max_sample_freq() const override { return 384000; }
  void set_sample_freq(float fs) override {
    _sample_freq = fs;
    _calls.push_back("set_sample_freq");
  }
  int get_nbr_param() const override { return _nbr_param; }
  // Valid only between init and deinit, since the parameters exist only then.
  mppi::NormalizedParamInterface& use_param(int index) override { return use_added_param(index); }
  void set_prog_name(const std::string& name) override { _prog_name = name; }
  std::string get_prog_name() const override { return _prog_name; }
  void set_extra_param(int, float) override {}
  void update_bank(basic::LockFreeBuffer<mppi::BankManager>&) override { ++_nbr_update_bank; }
  // Unknown keys give 0.0 here and an empty string below rather than an error.
  double get_info_num(const char* key_ptr) const override {
    auto it = _info_num.find(key_ptr);
    return it == _info_num.end() ? 0.0 : it->second;
  }
  std::string get_info_str(const char* key_ptr) const override {
    auto it = _info_str.find(key_ptr);
    return it == _info_str.end() ? std::string() : it->second;
  }
  void reset() override { _calls.push_back("reset"); }
  void set_tempo(float bpm) override { _tempo = bpm; }
  void notify_gui_close() override {}
  void reserved_1() override {}
  mppi::BkgInterface* create_bkg_task() override { return nullptr; }
  basic::SerializableInterface* use_bank_serializer() override { return nullptr; }
  int reserved_2() override { return 0; }
  // Only values that differ from the current ones are applied, and the loop stops at the smaller
  // count: a nine-value program on a four-parameter DSP changes at most P0 to P3.
  void load_prog(const mppi::ProgramSlot& prog) override {
    for (int index = 0; index < _nbr_param && index < prog.get_nbr_param(); ++index) {
      if (prog[index] != use_param(index).get_nrm_val()) use_param(index).apply_nrm_val(prog[index]);
    }
  }
  void store_prog(mppi::ProgramSlot& prog) override { store_param_values(prog); }
  bool process(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) override {
    // A plain gain of the first parameter's natural value / 10, so tests can hear parameters.
    const float gain = _nbr_param > 0 ? static_cast<float>(use_param(0).get_nat_val() / 10.0) : 1.0f;
    for (int chn = 0; chn < _out_bus.get_nbr_chn(); ++chn) {
      // Output channels beyond the input count read input channel 0: with two inputs and three
      // outputs, output 2 copies input 0. With P0 at 5.0 the gain is 0.5, so a sample of 0.8 comes
      // out as 0.4.
      const float* src_ptr = src_arr[chn < _in_bus.get_nbr_chn() ? chn : 0];
      for (int pos = 0; pos < nbr_spl; ++pos) dst_arr[chn][pos] = src_ptr[pos] * gain;
    }
    ++_nbr_blocks;
    // The flag is passed back unchanged; process_twin below returns it without touching the
    // buffers.
    return flag;
  }
  bool process_twin(float* const*, const float* const*, int, bool flag) override { return flag; }

  // Set by set_sample_freq and set_tempo, and public so tests can read the last values given.
  float _sample_freq = 0.0f;
  float _tempo = 0.0f;
  int _nbr_update_bank = 0;
  int _nbr_blocks = 0;

 private:
  int _nbr_param;
  mppi::BusInfo _in_bus;
  mppi::BusInfo _out_bus;
  mppi::HostDspInterface* _host_ptr = nullptr;
  mppi::GuiInterface* _gui_ptr = nullptr;
  std::string _prog_name = "stub";
};

}  // namespace stub

namespace stub {

// An editor object that shows nothing and remembers what it was shown.
class StubGui : public mppi::GuiInterface {
 public:
  // The editor owns both the window and the host it was given and deletes them on destruction.
  ~StubGui() override {
    delete _window_ptr;
    delete _host_ptr;
  }
  void init() override { if (_host_ptr) _host_ptr->init(); }
  void set_default_state() override {}
  void deinit() override {}
  mppi::HostGuiInterface* get_host() const override { return _host_ptr; }
  void set_host(mppi::HostGuiInterface* host_ptr) override { _host_ptr = host_ptr; }
  mppi::DspInterface* get_dsp() const override { return _dsp_ptr; }
  void set_dsp(mppi::DspInterface* dsp_ptr) override { _dsp_ptr = dsp_ptr; }
  void set_window(pengui::WindowInterface* window_ptr) override { _window_ptr = window_ptr; }
  pengui::WindowInterface* use_window() override { return _window_ptr; }
  // The editor reports a zero size, and open returns -1.
  void get_size(int& width, int& height) override { width = height = 0; }
  void get_max_size(int& width, int& height) override { width = height = 0; }
  int open(void*) override { return -1; }
  void close() override {}
  // Counts every parameter value pushed to the editor, ignoring the arguments.
  void set_param_val(int, float, int) override { ++_nbr_shown; }
  void reserved_hook_1() override {}
  void on_bank_update(mppi::BankManager&) override {}
  void reserved_hook_2() override {}
  void set_param_state(int, int) override {}

  int _nbr_shown = 0;

 private:
  mppi::HostGuiInterface* _host_ptr = nullptr;
  mppi::DspInterface* _dsp_ptr = nullptr;
  pengui::WindowInterface* _window_ptr = nullptr;  // owned
};

// The stub DSP with eight parameters, as the plug-in object creates it.
class StubDsp8 : public StubDsp {
 public:
  // Eight parameters on the default buses of two input and two output channels.
  StubDsp8() : StubDsp(8) {}
};

}  // namespace stub
