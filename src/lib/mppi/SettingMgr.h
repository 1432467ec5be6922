// The plug-in's settings manager, held by the DSP's settings mix-in. For now
// it only remembers the DSP it serves; the settings text format, its clients
// and the automatic load join it with the settings road.
#pragma once

namespace mppi {

class DspInterface;

class SettingMgr {
 public:
  SettingMgr() = default;
  virtual ~SettingMgr() = default;
  SettingMgr(const SettingMgr&) = delete;
  SettingMgr& operator=(const SettingMgr&) = delete;

  // Always 0.
  int init(DspInterface& dsp);
  void deinit();
  DspInterface* use_dsp() const { return _dsp_ptr; }

 private:
  DspInterface* _dsp_ptr = nullptr;
};

}  // namespace mppi
