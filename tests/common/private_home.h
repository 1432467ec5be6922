// A home for the programs a test starts (zenity, and through it GTK's
// settings store and recent files; a sound server's client) and for the
// test's own process: for the scope, HOME is the folder given (made when
// missing, below the test's world so that nothing reaches the real home),
// the XDG base folders are their defaults there, and the runtime folder is
// one of the home's own, private as the system's is; all of it comes back
// at the end. Other threads read the environment: make the scope before
// the windows or the programs that read it, and end it after they have
// gone.
//
//   testsupport::PrivateHome home(world + "/home");
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class PrivateHome {
 public:
  explicit PrivateHome(const std::string& home) {
    const std::vector<std::pair<const char*, std::string>> given{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_RUNTIME_DIR", home + "/.runtime"},
    };
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    // Programs refuse a runtime folder that others may read.
    mkdir((home + "/.runtime").c_str(), 0700);
    for (const auto& [name, value] : given) {
      const char* was = getenv(name);
      _saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
      setenv(name, value.c_str(), 1);
    }
  }
  ~PrivateHome() {
    for (const auto& [name, value] : _saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

}  // namespace testsupport
