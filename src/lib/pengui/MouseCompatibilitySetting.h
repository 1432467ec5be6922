// The process-wide mouse mode of the pot drags, kept in the registry as the
// value "MouseCompatibility" under the maker's key: 0 (the default) hides the
// cursor during a drag and delivers movements, 1 uses a plain capture and
// absolute positions, for hosts and systems where the hidden cursor misbehaves.
// Shared by every editor of the process; GUI thread only, no lock. A registry
// failure falls back to mode 0 and is never reported.
//
//   int mode = pengui::MouseCompatibilitySetting::use_instance().get_mode();
//   pengui::MouseCompatibilitySetting::use_instance().set_mode(1 - mode);   // the setup menu's toggle
#pragma once

#include <string>

namespace pengui {

class MouseCompatibilitySetting {
 public:
  static MouseCompatibilitySetting& use_instance();

  MouseCompatibilitySetting(const MouseCompatibilitySetting&) = delete;
  MouseCompatibilitySetting& operator=(const MouseCompatibilitySetting&) = delete;

  // Reads the registry on first use only.
  int get_mode();
  // Reads the registry again.
  int reload_mode();
  // Stores the mode, then writes it; a failed write keeps the stored mode.
  void set_mode(int mode);
  // Takes "0" or "1" from the registry; anything else sets (and writes) 0.
  void load();

 private:
  MouseCompatibilitySetting(const std::string& path, int mode) : _path(path), _mode(mode) {}

  std::string _path;
  int _mode;  // -1: not read yet
};

}  // namespace pengui
