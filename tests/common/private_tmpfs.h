// A disk of a test's own: a tmpfs mounted in a mount namespace of the
// process's own, which no other process sees and which goes with the process
// and its children. Only root may make one.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

// Mounts a tmpfs of `size` ("8m") at `at` (made owned by root, mode 0755):
// "" once it is there, else the reason it could not be made.
inline std::string private_tmpfs(const std::filesystem::path& at, const char* size) {
  static const bool unshared =
      unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (!unshared) return std::string("no mount namespace of its own: ") + std::strerror(errno);
  std::filesystem::create_directories(at);
  const std::string options = std::string("size=") + size + ",mode=0755";
  if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return "no tmpfs at " + at.string() + ": " + std::strerror(errno);
  return {};
}

}  // namespace testsupport
