// The plug-in's settings manager, held by the DSP's settings mix-in. It names
// the settings section after the plug-in ("Velbrin_config_section"), writes
// the "version" entry first on every save, refuses files of another plug-in,
// and owns the autoload of the latest settings file.
//
//   mgr.init(dsp);                    // section name, version, autoload
//   mgr.add_client(param_order);
//   int result = mgr.save(path);      // 0 on success
//   if (mgr.has_autoload()) mgr.use_autoload().load_latest_if_enabled();
#pragma once

#include <memory>
#include <string>

#include "basic/SettingMgrInterface.h"

namespace mppi {

class DspInterface;
class SettingAutoload;

class SettingMgr : public basic::SettingMgrInterface {
 public:
  // A settings file whose section belongs to another plug-in.
  static constexpr int kErrOtherPlugin = -3071;

  SettingMgr();
  ~SettingMgr() override;

  // Always 0: takes the section name, the version and the registry path of
  // the autoload from the DSP's product description.
  int init(DspInterface& dsp);
  void deinit();
  DspInterface* use_dsp() const { return _dsp_ptr; }

  const std::string& get_section_name() const { return _section_name; }
  const std::string& get_version_text() const { return _version_text; }

  // The autoload exists between init and deinit.
  bool has_autoload() const { return _autoload_aptr != nullptr; }
  SettingAutoload& use_autoload() { return *_autoload_aptr; }

 protected:
  void do_begin_load(basic::ConfKeyMulti& section, const std::string& path, int& result) override;
  void do_begin_save(basic::ConfKeyMulti& section, const std::string& path, int& result) override;

 private:
  DspInterface* _dsp_ptr = nullptr;
  std::string _section_name;
  std::string _version_text;
  std::unique_ptr<SettingAutoload> _autoload_aptr;
};

}  // namespace mppi
