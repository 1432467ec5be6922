#include "mppi/SettingMgr.h"

namespace mppi {

int SettingMgr::init(DspInterface& dsp) {
  _dsp_ptr = &dsp;
  return 0;
}

void SettingMgr::deinit() { _dsp_ptr = nullptr; }

}  // namespace mppi
