// What the framework requires of a product's DSP object: the view the plug-in
// object drives. The product's DSP derives from PluginInternal and
// SettingDspMixin, both of which have this interface as a virtual base, so the
// DSP holds one DspInterface part.
//
// Calling order: construction (get_nbr_param, buses and information keys are
// valid from here on); set_host; set_gui; init once; set_default_state; then
// set_sample_freq + reset on rate changes, reset on suspend/resume, process per
// host block on the audio thread, program and chunk calls on host threads;
// deinit; destruction.
#pragma once

#include <string>

#include "mppi/BusInfo.h"
#include "mppi/NormalizedParamInterface.h"
#include "mppi/ProgramSlot.h"

namespace basic {
class SerializableInterface;
template <typename T>
class LockFreeBuffer;
}  // namespace basic

namespace mppi {

class BankManager;
class BkgInterface;
class GuiInterface;
class HostDspInterface;
class SettingMgr;

class DspInterface {
 public:
  virtual ~DspInterface() = default;

  // Once, after set_host and set_gui: creates the parameters, connects the settings.
  virtual int init() = 0;
  virtual void set_default_state() = 0;
  // First step of shutdown: releases the parameters.
  virtual void deinit() = 0;
  virtual HostDspInterface* get_host() const = 0;
  // The DSP owns the adapter from here on.
  virtual void set_host(HostDspInterface* host_ptr) = 0;
  virtual GuiInterface* get_gui() const = 0;
  virtual void set_gui(GuiInterface* gui_ptr) = 0;
  virtual const SettingMgr& use_setting_mgr() const = 0;
  virtual SettingMgr& use_setting_mgr() = 0;
  virtual int get_nbr_in_buses() const = 0;
  virtual const BusInfo& use_in_bus(int bus) const = 0;
  virtual int get_nbr_out_buses() const = 0;
  virtual const BusInfo& use_out_bus(int bus) const = 0;
  virtual int get_min_sample_freq() const = 0;
  virtual int get_max_sample_freq() const = 0;
  virtual void set_sample_freq(float fs) = 0;
  // The final count, also before init.
  virtual int get_nbr_param() const = 0;
  // 0 <= index < get_nbr_param(), after init.
  virtual NormalizedParamInterface& use_param(int index) = 0;
  virtual void set_prog_name(const std::string& name) = 0;
  virtual std::string get_prog_name() const = 0;
  // A MIDI-bound value whose index lies at or beyond the parameter count.
  virtual void set_extra_param(int index, float nrm) = 0;
  // Audio thread, block start, while a bank hand-over is pending.
  virtual void update_bank(basic::LockFreeBuffer<BankManager>& bank_buf) = 0;
  // Information keys ("hide_parameters", "force_chunk_storage", "can_mono",
  // "plugin_version", "can_scaled_val"; "plugin_name", "manufacturer",
  // "plugin_category"): 0 and the empty text for any other key.
  virtual double get_info_num(const char* key_ptr) const = 0;
  virtual std::string get_info_str(const char* key_ptr) const = 0;
  virtual void reset() = 0;
  virtual void set_tempo(float bpm) = 0;
  virtual void notify_gui_close() = 0;
  virtual void reserved_1() = 0;
  // The DSP's background task or null; the plug-in object deletes it.
  virtual BkgInterface* create_bkg_task() = 0;
  // When not null, its record replaces the bank record in bank chunks.
  virtual basic::SerializableInterface* use_bank_serializer() = 0;
  virtual int reserved_2() = 0;
  virtual void load_prog(const ProgramSlot& prog) = 0;
  // Sets the program's value count to the parameter count and writes every
  // normalised value, in internal order.
  virtual void store_prog(ProgramSlot& prog) = 0;
  virtual void store_param_values(ProgramSlot& prog) = 0;
  // Audio thread, once per host block; the framework passes false as flag and
  // ignores the result.
  virtual bool process(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) = 0;
  virtual bool process_twin(float* const* dst_arr, const float* const* src_arr, int nbr_spl, bool flag) = 0;
};

}  // namespace mppi
