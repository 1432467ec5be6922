/*
 * Sets the settings manager up from the DSP's product description, and checks or stamps the
 * settings section at the start of each load and save. init must come before either hook, because
 * both compare against or write _section_name.
 */
#include "mppi/SettingMgr.h"

#include <cstdio>

#include "basic/ConfKeyData.h"
#include "basic/ConfKeyMulti.h"
#include "mppi/DspInterface.h"
#include "mppi/SettingAutoload.h"

namespace mppi {

SettingMgr::SettingMgr() = default;

SettingMgr::~SettingMgr() = default;

int SettingMgr::init(DspInterface& dsp) {
  _dsp_ptr = &dsp;
  _section_name = basic::ConfKeyInterface::make_valid_name(dsp.get_info_str("plugin_name")) + "_config_section";
  char version[64];
  // A version of 1.5 is written "1.50".
  std::snprintf(version, sizeof(version), "%.2lf", dsp.get_info_num("plugin_version"));
  _version_text = version;
  const std::string manufacturer = dsp.get_info_str("manufacturer");
  const std::string plugin_name = dsp.get_info_str("plugin_name");
  auto autoload = std::make_unique<SettingAutoload>(*this);
  autoload->set_path(manufacturer + "/" + plugin_name);
  _autoload_aptr = std::move(autoload);
  return 0;
}

void SettingMgr::deinit() {
  _autoload_aptr.reset();
  _section_name.clear();
  _version_text.clear();
  _dsp_ptr = nullptr;
}

void SettingMgr::do_begin_load(basic::ConfKeyMulti& section, const std::string& /*path*/, int& result) {
  // An earlier error is kept; only a clean start is checked against this plug-in's section name.
  if (result == 0 && section.use_name() != _section_name) result = kErrOtherPlugin;
}

void SettingMgr::do_begin_save(basic::ConfKeyMulti& section, const std::string& /*path*/, int& result) {
  if (result != 0) return;
  section.set_name(_section_name);
  section.set_key(basic::ConfKeyData("version", _version_text));
}

}  // namespace mppi
