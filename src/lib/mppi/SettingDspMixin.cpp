#include "mppi/SettingDspMixin.h"

namespace mppi {

SettingDspMixin::~SettingDspMixin() { _setting_mgr.deinit(); }

int SettingDspMixin::init_settings() {
  // The MIDI manager and the parameter ordering register here as settings
  // clients once the settings road is in place.
  return _setting_mgr.init(*this);
}

}  // namespace mppi
