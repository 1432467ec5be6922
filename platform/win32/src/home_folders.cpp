#include "home_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace win32 {

std::string home_folder() {
  const char* value = std::getenv("HOME");
  if (value && value[0] == '/') return value;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return {};
  return found->pw_dir;
}

std::string xdg_base_folder(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const std::string home = home_folder();
  if (home.empty()) return {};
  return home == "/" ? "/" + std::string(below_home) : home + "/" + below_home;
}

}  // namespace win32
