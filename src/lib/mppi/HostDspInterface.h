// What the framework offers a DSP: host capabilities and time, the MIDI
// manager, the parameter ordering, the plug-in's data folder, the parameter
// command road and the bank hand-over. The DSP owns its adapter (set_host).
#pragma once

#include <string>

namespace mppi {

class BankManager;
class MidiMgr;
class ParamReorder;
class ProgramSlot;
struct TimeInfo;

class HostDspInterface {
 public:
  virtual ~HostDspInterface() = default;

  // Called by the DSP at the start of its own init.
  virtual int init() = 0;
  // "can_tempo", "param_quantization"; 0 for any other key.
  virtual double get_info_num(const char* key_ptr) = 0;
  virtual void get_time_info(TimeInfo& info) = 0;
  virtual bool is_input_connected(int bus, int chn) = 0;
  virtual bool is_output_connected(int bus, int chn) = 0;
  // Null when the plug-in has no MIDI manager.
  virtual MidiMgr* use_midi_mgr() = 0;
  virtual void* use_reserved() = 0;
  virtual bool can_change_param(int index, int source) = 0;
  virtual bool lock_param(int index, int source) = 0;
  virtual void unlock_param(int index, int source) = 0;
  virtual bool set_param_and_notify(int index, float nrm, int source) = 0;
  virtual bool notify_host_param(int index, float nrm, int source) = 0;
  virtual bool set_param(int index, float nrm, int source) = 0;
  virtual void apply_program(const ProgramSlot& prog, int source) = 0;
  virtual ParamReorder& use_param_reorder() = 0;
  // Hands a bank to the audio side (after the editor's bank hook).
  virtual void write_bank(BankManager& bank) = 0;
  virtual int start_bkg_task() = 0;
  virtual void stop_bkg_task() = 0;
  virtual std::string get_plugin_path() = 0;
};

}  // namespace mppi
