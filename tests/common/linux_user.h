// A user outside the emulated world, as a Linux host runs the plug-in: for
// the scope, the world's variable is unset and the home is a private one
// (private_home.h: HOME the folder given, below the test's world, with the
// XDG folders at their defaults there, and the runtime folder left as it
// is); all of it comes back at the end.
// Other threads read the environment: make the scope before the effect or
// the windows that start them, and end it after they have gone.
//
//   testsupport::LinuxUser user(world + "/linux-user");
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "private_home.h"

namespace testsupport {

class LinuxUser {
 public:
  explicit LinuxUser(const std::string& home) : _home(home, false) {
    if (const char* world = getenv("VELBRIN_WORLD")) _world = world;
    unsetenv("VELBRIN_WORLD");
  }
  ~LinuxUser() {
    if (_world) setenv("VELBRIN_WORLD", _world->c_str(), 1);
  }
  LinuxUser(const LinuxUser&) = delete;
  LinuxUser& operator=(const LinuxUser&) = delete;

 private:
  PrivateHome _home;
  std::optional<std::string> _world;
};

}  // namespace testsupport
