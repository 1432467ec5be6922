// Remembers, per user, the settings file last loaded or saved from the setup
// menu and whether it is loaded again each time the plug-in starts. Both
// facts are text values of the registry key "Autoload" below the maker's and
// the plug-in's keys of the current user's software key:
// "LatestConfigFile" (the full path) and "LatestConfigAutoload" ("1" or "0").
//
//   autoload.set_latest_config_file(path);           // after a load or save
//   autoload.set_autoload_flag(!autoload.get_autoload_flag());
//   autoload.load_latest_if_enabled();               // at the plug-in's set-up
#pragma once

#include <string>

namespace mppi {

class SettingMgr;

class SettingAutoload {
 public:
  // The result of an automatic load that raised an exception.
  static constexpr int kErrException = -3000;

  explicit SettingAutoload(SettingMgr& owner);
  virtual ~SettingAutoload() = default;

  // The maker's and the plug-in's names joined by '/' ("Tarvel/Velbrin").
  void set_path(const std::string& path);

  // 0 when the latest file was read; 1 when there is none (file then empty).
  int get_latest_config_file(std::string& file);
  std::string get_latest_config_file();
  bool has_latest_config_file();
  // 0, or -1 when the value or its key cannot be written.
  int set_latest_config_file(const std::string& file);
  // On when the value reads, is not empty and does not begin with '0'.
  bool get_autoload_flag();
  int set_autoload_flag(bool on);

  // Loads the latest file when autoload is on: 0 when nothing is to be done,
  // else the load's result. A file that cannot be loaded is reported on the
  // debugger output and skipped; nothing leaves by exception.
  int load_latest_if_enabled();

 private:
  std::string key_path() const;
  int write_value(const char* name, const std::string& value);

  SettingMgr* _owner_ptr;
  std::string _path;
};

}  // namespace mppi
