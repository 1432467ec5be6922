// The editor's host adapter for the VST 2.4 Windows plug-in object.
#pragma once

#include "mppi/HostGuiInterface.h"

namespace mppi {

class Vst2WinPlugin;

class HostGuiVst2Win : public HostGuiInterface {
 public:
  // Must be set before any forwarding call, since each one dereferences the pointer unchecked.
  // This class never deletes it.
  void set_plugin(Vst2WinPlugin* plugin_ptr) { _plugin_ptr = plugin_ptr; }

  // Nothing to set up, since the adapter holds only the plug-in pointer.
  void init() override {}
  // Returns 0 for every key, including "can_resize_window", so resize never calls sizeWindow on
  // the host.
  double get_info_num(const char*) override { return 0.0; }
  std::string get_about_text(const char* key_ptr) override;
  bool can_change_param(int index, int source) override;
  bool lock_param(int index, int source) override;
  void unlock_param(int index, int source) override;
  bool set_param_and_notify(int index, float nrm, int source) override;
  void apply_program(const ProgramSlot& prog, int source) override;
  void store_current(ProgramSlot& out) override;
  void load_into_dsp(const ProgramSlot& prog) override;
  void write_bank(BankManager& bank) override;
  int resize(int width, int height) override;
  std::string get_plugin_path() override;
  MidiMgr* use_midi_mgr() override;

 private:
  Vst2WinPlugin* _plugin_ptr = nullptr;
};

}  // namespace mppi
