// The DSP's host adapter for the VST 2.4 Windows plug-in object: host queries
// go through the effect's SDK calls, parameter commands to its command road.
#pragma once

#include "mppi/HostDspInterface.h"

namespace mppi {

class Vst2WinPlugin;

class HostDspVst2Win : public HostDspInterface {
 public:
  void set_plugin(Vst2WinPlugin* plugin_ptr) { _plugin_ptr = plugin_ptr; }

  int init() override { return 0; }
  double get_info_num(const char* key_ptr) override;
  void get_time_info(TimeInfo& info) override;
  bool is_input_connected(int bus, int chn) override;
  bool is_output_connected(int bus, int chn) override;
  MidiMgr* use_midi_mgr() override;
  void* use_reserved() override { return nullptr; }
  bool can_change_param(int index, int source) override;
  bool lock_param(int index, int source) override;
  void unlock_param(int index, int source) override;
  bool set_param_and_notify(int index, float nrm, int source) override;
  bool notify_host_param(int index, float nrm, int source) override;
  bool set_param(int index, float nrm, int source) override;
  void apply_program(const ProgramSlot& prog, int source) override;
  ParamReorder& use_param_reorder() override;
  void write_bank(BankManager& bank) override;
  int start_bkg_task() override;
  void stop_bkg_task() override;
  std::string get_plugin_path() override;

 private:
  Vst2WinPlugin* _plugin_ptr = nullptr;
  bool _host_tempo_flag = false;
};

}  // namespace mppi
