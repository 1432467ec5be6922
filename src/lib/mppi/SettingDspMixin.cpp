#include "mppi/SettingDspMixin.h"

#include "mppi/HostDspInterface.h"
#include "mppi/MidiMgr.h"
#include "mppi/ParamReorder.h"

namespace mppi {

SettingDspMixin::~SettingDspMixin() { _setting_mgr.deinit(); }

int SettingDspMixin::init_settings() {
  HostDspInterface* host_ptr = get_host();
  const int result = _setting_mgr.init(*this);
  if (result != 0 || !host_ptr) return result;
  // Load and save visit the clients in the order they register: the MIDI
  // manager, then the parameter ordering.
  if (MidiMgr* midi_mgr_ptr = host_ptr->use_midi_mgr()) {
    const int midi_result = _setting_mgr.add_client(*midi_mgr_ptr);
    if (midi_result != 0) return midi_result;
  }
  return _setting_mgr.add_client(host_ptr->use_param_reorder());
}

}  // namespace mppi
