// The one road of every parameter change, whatever its source: the host (100),
// a bound MIDI controller (125), a program selected by the host (200), the
// editor's controls (their own numbers). Indices are internal (the DSP's
// order); values are normalised and never clamped here.
#pragma once

namespace mppi {

class ProgramSlot;

class PluginCmdInterface {
 public:
  virtual ~PluginCmdInterface() = default;

  virtual bool can_change_param(int index, int source) = 0;
  virtual bool lock_param(int index, int source) = 0;
  virtual void unlock_param(int index, int source) = 0;
  virtual bool set_param(int index, float nrm, int source) = 0;
  virtual bool notify_host_param(int index, float nrm, int source) = 0;
  virtual bool set_param_and_notify(int index, float nrm, int source) = 0;
  virtual void apply_program(const ProgramSlot& prog, int source, bool release_flag, bool notify_host_flag) = 0;
};

}  // namespace mppi
