// A user outside the emulated world, as a Linux host runs the plug-in: for
// the scope, the world's variable is unset and HOME is the folder given (made
// when missing, below the test's world so that nothing reaches the real
// home), with the XDG folders at their defaults there; all of it comes back
// at the end. Other threads read the environment: make the scope before the
// effect or the windows that start them, and end it after they have gone.
//
//   testsupport::LinuxUser user(world + "/linux-user");
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class LinuxUser {
 public:
  explicit LinuxUser(const std::string& home) {
    for (const char* name : {"VELBRIN_WORLD", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = getenv(name);
      _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("VELBRIN_WORLD");
  }
  ~LinuxUser() {
    for (const auto& [name, value] : _saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  LinuxUser(const LinuxUser&) = delete;
  LinuxUser& operator=(const LinuxUser&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

}  // namespace testsupport
