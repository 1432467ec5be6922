// The product description of Velbrin.
#include "mppi/PluginInfo.h"

namespace {

// Fills every field of the descriptor. Both manufacturer codes carry the same value, and that
// value and the unique id come from four-character strings through make_code.
mppi::PluginInfo::Desc make_desc() {
  mppi::PluginInfo::Desc desc;
  desc.manufacturer_code = mppi::PluginInfo::make_code("Xelq");
  desc.manufacturer_code_2 = desc.manufacturer_code;
  desc.vendor = "Tarvel";
  desc.vendor_info = "Tarvel\nXelq\n";
  desc.unique_id = static_cast<int32_t>(mppi::PluginInfo::make_code("Qzvk"));
  desc.settings_root = "Tarvel\\Velbrin";
  desc.settings_suffix = " VST2";
  desc.extra_name = "";
  desc.product_name = "Velbrin";
  desc.version_index = 0;
  desc.version_code = 0x10600;
  // version_hundredths and version state one number (160 hundredths is 1.6), so they and
  // version_code change together.
  desc.version_hundredths = 160;
  desc.version = 1.6f;
  desc.flag_1 = true;
  desc.flag_2 = true;
  desc.flag_3 = true;
  return desc;
}

// Made while the library loads, before a host can call main.
[[maybe_unused]] const mppi::PluginInfo& g_info_ref = mppi::PluginInfo::use_instance();

}  // namespace

// A function-local static is built on the first call only, which g_info_ref makes at load; every
// later call returns that same object.
const mppi::PluginInfo& mppi::PluginInfo::use_instance() {
  static const PluginInfo info(make_desc());
  return info;
}
