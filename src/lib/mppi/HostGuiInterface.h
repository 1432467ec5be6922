// What the framework offers the editor: host facts, the parameter command
// road, the DSP's current program, the bank hand-over, window resizing and the plug-in's data folder.
// The editor owns its adapter (set_host).
#pragma once

#include <string>

namespace mppi {

class BankManager;
class MidiMgr;
class ProgramSlot;

class HostGuiInterface {
 public:
  virtual ~HostGuiInterface() = default;

  // Called by the editor at the start of its own init.
  virtual void init() = 0;
  // "can_resize_window"; 0 for any other key.
  virtual double get_info_num(const char* key_ptr) = 0;
  // "interface_standard", "interface_info"; empty for any other key.
  virtual std::string get_about_text(const char* key_ptr) = 0;
  virtual bool can_change_param(int index, int source) = 0;
  virtual bool lock_param(int index, int source) = 0;
  virtual void unlock_param(int index, int source) = 0;
  virtual bool set_param_and_notify(int index, float nrm, int source) = 0;
  virtual void apply_program(const ProgramSlot& prog, int source) = 0;
  // The DSP's current program name and values, and the DSP taking a
  // program's: each as one step against the host's program loads, which may
  // come on another thread.
  virtual void store_current(ProgramSlot& out) = 0;
  virtual void load_into_dsp(const ProgramSlot& prog) = 0;
  virtual void write_bank(BankManager& bank) = 0;
  // 0 on success, -1 when the host refused the size.
  virtual int resize(int width, int height) = 0;
  virtual std::string get_plugin_path() = 0;
  // Null when the plug-in has no MIDI manager.
  virtual MidiMgr* use_midi_mgr() = 0;
};

}  // namespace mppi
