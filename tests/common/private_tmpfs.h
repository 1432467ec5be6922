// A disk of a test's own: a tmpfs mounted with the calling thread in a mount
// namespace of its own (MountNamespace says who sees it). The object
// unmounts it and takes the thread back to the namespace it came from when
// it goes, on every path out of the test, so that a later test of
// the same program finds no disk left at the place and its folders can be
// removed. Only root may make one.
//
//   testsupport::PrivateTmpfs disk(world / "disk", "8m");
//   if (!disk.why().empty()) GTEST_SKIP() << disk.why();
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "mount_namespace.h"

namespace testsupport {

class PrivateTmpfs {
 public:
  // Mounts a tmpfs of `size` ("8m") at `at` (made owned by root, mode 0755).
  PrivateTmpfs(const std::filesystem::path& at, const char* size) : _at(at) {
    if (!_namespace.enter(_why)) return;
    std::error_code ignored;
    std::filesystem::create_directories(at, ignored);
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      _why = "no tmpfs at " + at.string() + ": " + std::strerror(errno);
      return;
    }
    _mounted = true;
  }
  ~PrivateTmpfs() {
    if (_mounted) umount2(_at.c_str(), MNT_DETACH);
    _namespace.leave();
  }
  PrivateTmpfs(const PrivateTmpfs&) = delete;
  PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

  // "" once the disk is there, else the reason it could not be made.
  const std::string& why() const { return _why; }

 private:
  std::filesystem::path _at;
  MountNamespace _namespace;
  bool _mounted = false;
  std::string _why;
};

}  // namespace testsupport
