/*
 * Keeps two text values under the plug-in's "Autoload" registry key, the latest settings file and
 * the autoload flag. At start-up it uses them to load that file through the owning settings
 * manager. Each access opens the key afresh and turns any exception into a result code, so a
 * missing or unreadable key reads as "no file" or "off".
 */
#include "mppi/SettingAutoload.h"

#include <windows.h>

#include <exception>

#include "mppi/SettingMgr.h"
#include "sys/PersistentKeyList.h"

namespace mppi {

namespace {

const char kLatestFile[] = "LatestConfigFile";
const char kAutoloadFlag[] = "LatestConfigAutoload";

void report_failed_load(const std::string& file, const std::string& reason) {
  const std::string text =
      "mppi::SettingAutoload::load_latest_if_enabled() : Cannot load settings file \"" + file + "\": " + reason + "\n";
  OutputDebugStringA(text.c_str());
}

}  // namespace

SettingAutoload::SettingAutoload(SettingMgr& owner) : _owner_ptr(&owner) {}

void SettingAutoload::set_path(const std::string& path) { _path = path; }

// With a path "maker/plugin" the key is "maker/plugin/Autoload/"; before set_path it is just
// "/Autoload/".
std::string SettingAutoload::key_path() const { return _path + "/Autoload/"; }

int SettingAutoload::get_latest_config_file(std::string& file) {
  try {
    sys::PersistentKeyList list(key_path(), true);
    if (list.get_value(kLatestFile, file) == 0) return 0;
  } catch (...) {
  }
  // A failed read and an exception both end here, so the caller never keeps a partial value.
  file.clear();
  return 1;
}

std::string SettingAutoload::get_latest_config_file() {
  std::string file;
  get_latest_config_file(file);
  return file;
}

bool SettingAutoload::has_latest_config_file() {
  std::string file;
  return get_latest_config_file(file) == 0;
}

int SettingAutoload::write_value(const char* name, const std::string& value) {
  try {
    sys::PersistentKeyList list(key_path(), true);
    return list.set_value(name, value);
  } catch (...) {
    return -1;
  }
}

int SettingAutoload::set_latest_config_file(const std::string& file) { return write_value(kLatestFile, file); }

bool SettingAutoload::get_autoload_flag() {
  try {
    sys::PersistentKeyList list(key_path(), true);
    std::string flag;
    // "0", an empty text or a missing value mean off; any other text, "1" among them, means on.
    return list.get_value(kAutoloadFlag, flag) == 0 && !flag.empty() && flag[0] != '0';
  } catch (...) {
    return false;
  }
}

int SettingAutoload::set_autoload_flag(bool on) { return write_value(kAutoloadFlag, on ? "1" : "0"); }

int SettingAutoload::load_latest_if_enabled() {
  // Autoload being off and there being no remembered file both give 0, the same result as a load
  // that did nothing.
  if (!get_autoload_flag()) return 0;
  std::string file;
  if (get_latest_config_file(file) != 0) return 0;
  // The plug-in starts whatever the file holds: a file that cannot be loaded
  // is reported and skipped, and the flag stays for the user to change.
  int result;
  try {
    result = _owner_ptr->load(file);
  } catch (const std::exception& e) {
    report_failed_load(file, e.what());
    return kErrException;
  } catch (...) {
    report_failed_load(file, "unknown exception");
    return kErrException;
  }
  // A non-zero result is reported as "error N" and still returned to the caller.
  if (result != 0) report_failed_load(file, "error " + std::to_string(result));
  return result;
}

}  // namespace mppi
