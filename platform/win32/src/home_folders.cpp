/*
 * Resolves the home folder from HOME or, failing that, the account entry, and builds paths below
 * it; in_home and xdg_base_folder both rest on home_folder, so an empty home leaves them empty.
 */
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
  // sysconf answers -1 when no limit is known; getpwuid_r then gets a 16384-byte buffer.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return {};
  return found->pw_dir;
}

std::string in_home(std::string_view below) {
  std::string home = home_folder();
  // An empty `below` answers the home as found, trailing slashes kept.
  if (home.empty() || below.empty()) return home;
  while (!home.empty() && home.back() == '/') home.pop_back();
  return home + "/" + std::string(below);
}

std::string xdg_base_folder(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return in_home(below_home);
}

}  // namespace win32
