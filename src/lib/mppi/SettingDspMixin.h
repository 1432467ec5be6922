// DSP base that owns the settings manager and answers use_setting_mgr. The
// product calls init_settings at the end of its init, once its host adapter
// is set.
#pragma once

#include "mppi/DspInterface.h"
#include "mppi/SettingMgr.h"

namespace mppi {

class SettingDspMixin : public virtual DspInterface {
 public:
  SettingDspMixin() = default;
  ~SettingDspMixin() override;

  const SettingMgr& use_setting_mgr() const override { return _setting_mgr; }
  SettingMgr& use_setting_mgr() override { return _setting_mgr; }

  // Sets the manager up for this DSP; 0 or the first non-zero code.
  int init_settings();

 private:
  SettingMgr _setting_mgr;
};

}  // namespace mppi
