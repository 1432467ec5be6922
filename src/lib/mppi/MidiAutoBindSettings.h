// The two MIDI binding choices that hold for every instance and settings file
// of the plug-in, kept in the registry below the current user's "Software"
// key: "NRPN Compatibility" under the maker's and the product's keys (1: RPN
// and NRPN numbers in the standard's controller order, 0: the older order with
// the two number controllers of each pair exchanged) and "Autobind Mode" under
// the maker's key (1: learning stays on its parameter, 0: one binding per
// request). Both texts "0" or "1", default 1, written back when missing.
//
//   settings.set_maker_name("Tarvel"); // the MIDI manager's init
//   settings.load("Velbrin");          // DSP set-up thread
//   settings.get_nrpn_compat();        // any thread
//   settings.set_nrpn_compat(0);       // setup menu; taken only when written
#pragma once

#include <atomic>
#include <string>

namespace mppi {

class MidiAutoBindSettings {
 public:
  static constexpr int DEFAULT_NRPN_COMPAT = 1;
  static constexpr int DEFAULT_AUTOBIND_MODE = 1;

  int get_nrpn_compat() const { return _nrpn_compat.load(std::memory_order_relaxed); }
  int get_autobind_mode() const { return _autobind_mode.load(std::memory_order_relaxed); }
  bool is_loaded() const { return _loaded_flag.load(std::memory_order_relaxed); }

  // The maker's key, from the product's "manufacturer"; set before load.
  void set_maker_name(const std::string& name) { _maker_name = name; }
  const std::string& get_maker_name() const { return _maker_name; }

  // Reads both values under the product's name; a missing or unreadable value
  // is written back with the value in memory. A value whose registry key
  // cannot be opened or created keeps the value in memory and is reported on
  // the debugger output: the plug-in starts whatever the registry holds.
  void load(const std::string& product_name);
  void unload() { _loaded_flag.store(false, std::memory_order_relaxed); }
  // Writes the value (0 or 1); it is taken only when the write succeeds.
  // Throws std::runtime_error when the key cannot be opened or created.
  void set_nrpn_compat(int val);
  void set_autobind_mode(int val);

 private:
  std::atomic<int> _nrpn_compat{DEFAULT_NRPN_COMPAT};
  std::atomic<int> _autobind_mode{DEFAULT_AUTOBIND_MODE};
  std::atomic<bool> _loaded_flag{false};
  std::string _product_path;  // the maker's and the product's key, after load
  std::string _maker_name;
};

}  // namespace mppi
