/*
 * Stores the plug-in pointer first, so use_plugin already answers inside on_set_plugin.
 */
#include "mppi/Vst2Component.h"

namespace mppi {

void Vst2Component::set_plugin(Vst2Plugin* plugin_ptr) {
  _plugin_ptr = plugin_ptr;
  on_set_plugin(plugin_ptr);
}

}  // namespace mppi
