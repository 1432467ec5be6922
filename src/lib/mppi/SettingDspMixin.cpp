#include "mppi/SettingDspMixin.h"

#include "mppi/HostDspInterface.h"
#include "mppi/ParamReorder.h"

namespace mppi {

SettingDspMixin::~SettingDspMixin() { _setting_mgr.deinit(); }

int SettingDspMixin::init_settings() {
  HostDspInterface* host_ptr = get_host();
  const int result = _setting_mgr.init(*this);
  if (result != 0 || !host_ptr) return result;
  // Load and save visit the clients in the order they register: the MIDI
  // manager (it joins here first, with the MIDI road), then the parameter
  // ordering.
  return _setting_mgr.add_client(host_ptr->use_param_reorder());
}

}  // namespace mppi
