// The editor as the framework calls it. The product's editor object
// implements it; the plug-in object owns it and drives it from set-up
// (init), start (set_default_state) and stop (deinit), opens and closes it in
// the host's window through the editor holder, and shows every accepted
// parameter change through set_param_val.
#pragma once

namespace pengui {
class WindowInterface;
}

namespace mppi {

class BankManager;
class DspInterface;
class HostGuiInterface;

class GuiInterface {
 public:
  virtual ~GuiInterface() = default;

  virtual void init() = 0;
  virtual void set_default_state() = 0;
  virtual void deinit() = 0;
  virtual HostGuiInterface* get_host() const = 0;
  // The editor owns the adapter from here on.
  virtual void set_host(HostGuiInterface* host_ptr) = 0;
  virtual DspInterface* get_dsp() const = 0;
  virtual void set_dsp(DspInterface* dsp_ptr) = 0;
  // The editor owns the window from here on.
  virtual void set_window(pengui::WindowInterface* window_ptr) = 0;
  virtual pengui::WindowInterface* use_window() = 0;
  virtual void get_size(int& width, int& height) = 0;
  virtual void get_max_size(int& width, int& height) = 0;
  // 0 on success.
  virtual int open(void* parent_ptr) = 0;
  virtual void close() = 0;
  virtual void set_param_val(int index, float nrm, int source) = 0;
  virtual void reserved_hook_1() = 0;
  // A bank that the DSP side hands to the audio side.
  virtual void on_bank_update(BankManager& bank) = 0;
  virtual void reserved_hook_2() = 0;
  virtual void set_param_state(int index, int state) = 0;
};

}  // namespace mppi
