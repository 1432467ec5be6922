// A home for the programs a test starts (zenity, and through it GTK's
// settings store and recent files; a sound server's client) and for the
// test's own process: for the scope, HOME is the folder given (made when
// missing, below the test's world so that nothing reaches the real home),
// the XDG base folders are unset, so that every program takes their
// defaults there, and, where asked, the runtime folder is one of the
// home's own, private as the system's is; all of it comes back at the end.
// Other threads read the environment: make the scope before the windows or
// the programs that read it, and end it after they have gone.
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
  // `runtime`: a runtime folder of the home's own, for programs that
  // start servers of their own (a sound server's client, GTK's settings).
  explicit PrivateHome(const std::string& home, bool runtime = true) {
    std::error_code ignored;
    std::filesystem::create_directories(home, ignored);
    const std::string runtime_folder = (home.empty() || home.back() != '/' ? home + "/" : home) + ".runtime";
    // Programs refuse a runtime folder that others may read.
    if (runtime) mkdir(runtime_folder.c_str(), 0700);
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
      const char* was = getenv(name);
      _saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    }
    setenv("HOME", home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) unsetenv(name);
    if (runtime) setenv("XDG_RUNTIME_DIR", runtime_folder.c_str(), 1);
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
