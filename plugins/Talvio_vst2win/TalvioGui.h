// The product's editor object, as far as the framework needs it before the
// editor itself exists: it holds its host adapter, the DSP and a window when
// given one, and shows nothing.
#pragma once

#include "mppi/GuiInterface.h"

class TalvioGui : public mppi::GuiInterface {
 public:
  TalvioGui() = default;
  ~TalvioGui() override;

  void init() override;
  void set_default_state() override {}
  void deinit() override {}
  mppi::HostGuiInterface* get_host() const override { return _host_ptr; }
  void set_host(mppi::HostGuiInterface* host_ptr) override { _host_ptr = host_ptr; }
  mppi::DspInterface* get_dsp() const override { return _dsp_ptr; }
  void set_dsp(mppi::DspInterface* dsp_ptr) override { _dsp_ptr = dsp_ptr; }
  void set_window(pengui::WindowInterface* window_ptr) override { _window_ptr = window_ptr; }
  pengui::WindowInterface* use_window() override { return _window_ptr; }
  void get_size(int& width, int& height) override;
  void get_max_size(int& width, int& height) override { get_size(width, height); }
  int open(void* parent_ptr) override;
  void close() override;
  void set_param_val(int, float, int) override {}
  void reserved_hook_1() override {}
  void on_bank_update(mppi::BankManager&) override {}
  void reserved_hook_2() override {}
  void set_param_state(int, int) override {}

 private:
  mppi::HostGuiInterface* _host_ptr = nullptr;
  mppi::DspInterface* _dsp_ptr = nullptr;
  pengui::WindowInterface* _window_ptr = nullptr;  // owned; shows nothing until the editor has windows
};
