/*
 * Reads and writes the two auto-bind flags as the texts "0" and "1" through PersistentKeyList: the
 * NRPN flag under maker/product, and the mode under the maker's key alone. The values sit in
 * relaxed atomics so any thread can read them. Each write goes to the registry first, and the
 * atomic is updated only when the write succeeds.
 */
#include "mppi/MidiAutoBindSettings.h"

#include <windows.h>

#include <exception>

#include "basic/fnc.h"
#include "sys/PersistentKeyList.h"

namespace mppi {

namespace {

constexpr const char* kNrpnCompatName = "NRPN Compatibility";
constexpr const char* kAutobindModeName = "Autobind Mode";

// 0 or 1 from a stored text, -1 for anything else.
int read_flag(const std::string& path, const char* name_ptr) {
  sys::PersistentKeyList key_list(path, true);
  std::string text;
  if (key_list.get_value(name_ptr, text) != 0) return -1;
  // The comparison ignores case; texts such as "yes" or "0 " match neither and read as -1.
  if (basic::is_equal_nocase(text.c_str(), "0")) return 0;
  if (basic::is_equal_nocase(text.c_str(), "1")) return 1;
  return -1;
}

bool write_flag(const std::string& path, const char* name_ptr, int val) {
  sys::PersistentKeyList key_list(path, true);
  // Any nonzero val is stored as "1", so 5 writes "1".
  return key_list.set_value(name_ptr, val == 0 ? "0" : "1") >= 0;
}

void report_failed_option(const char* name_ptr, const std::string& path, const char* reason_ptr) {
  // The report goes only to the debugger output, with the registry path and the exception text.
  const std::string text = std::string("mppi::MidiAutoBindSettings::load() : Cannot read \"") + name_ptr + "\" in \"" +
                           path + "\", the option keeps its value: " + reason_ptr + "\n";
  OutputDebugStringA(text.c_str());
}

}  // namespace

// The plug-in starts whatever the registry holds: an option whose key cannot
// be opened or created keeps the value in memory and is reported.
void MidiAutoBindSettings::load(const std::string& product_name) {
  // The path is built at each load, so a later set_maker_name takes effect only after loading
  // again.
  _product_path = _maker_name + "/" + product_name;
  try {
    const int nrpn_compat = read_flag(_product_path, kNrpnCompatName);
    if (nrpn_compat >= 0) {
      _nrpn_compat.store(nrpn_compat, std::memory_order_relaxed);
    } else {
      // Writing the value in memory creates the missing or unreadable entry; if that write fails,
      // the value stays as it is.
      set_nrpn_compat(get_nrpn_compat());
    }
  } catch (const std::exception& e) {
    report_failed_option(kNrpnCompatName, _product_path, e.what());
  }
  try {
    // The mode is read from the maker's key alone, so every product of that maker shares it.
    const int autobind_mode = read_flag(_maker_name, kAutobindModeName);
    if (autobind_mode >= 0) {
      _autobind_mode.store(autobind_mode, std::memory_order_relaxed);
    } else {
      set_autobind_mode(get_autobind_mode());
    }
  } catch (const std::exception& e) {
    report_failed_option(kAutobindModeName, _maker_name, e.what());
  }
  // The flag is set even when both options failed and were only reported.
  _loaded_flag.store(true, std::memory_order_relaxed);
}

void MidiAutoBindSettings::set_nrpn_compat(int val) {
  if (_product_path.empty()) return;  // not loaded yet: no key to write to
  // The atomic is normalised like the stored text: 5 is kept as 1.
  if (write_flag(_product_path, kNrpnCompatName, val)) _nrpn_compat.store(val == 0 ? 0 : 1, std::memory_order_relaxed);
}

void MidiAutoBindSettings::set_autobind_mode(int val) {
  // Without a maker name, the mode is neither written nor changed.
  if (_maker_name.empty()) return;
  if (write_flag(_maker_name, kAutobindModeName, val)) {
    _autobind_mode.store(val == 0 ? 0 : 1, std::memory_order_relaxed);
  }
}

}  // namespace mppi
