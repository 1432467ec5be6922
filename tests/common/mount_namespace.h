// The calling thread in a mount namespace of its own, for the disks a test
// mounts: what it mounts there that thread sees, and so do the threads and
// children it starts meanwhile; the program's other threads and every other
// process do not, and nothing it mounts reaches the machine's mounts. The
// thread goes back to the namespace it came from when the object goes (or
// at leave()), so that a later test of the same program finds the machine's
// mounts again: the object goes on the thread that entered. Entering also
// gives the thread a working folder and umask of its own, which stay its
// own after it goes back. Only root may enter one.
//
//   testsupport::MountNamespace own;
//   if (!own.enter(_why)) return;
//   ... mount(...) ...
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testsupport {

class MountNamespace {
 public:
  MountNamespace() = default;
  ~MountNamespace() { leave(); }
  MountNamespace(const MountNamespace&) = delete;
  MountNamespace& operator=(const MountNamespace&) = delete;

  // Enters a namespace of its own whose mounts spread nowhere; false, with
  // the reason in `why`, where it cannot.
  bool enter(std::string& why) {
    _outer = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (_outer < 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      why = std::string("no mount namespace of its own: ") + std::strerror(errno);
      return false;
    }
    return true;
  }

  // Back to the namespace the thread came from; nothing once it is there.
  void leave() {
    if (_outer < 0) return;
    setns(_outer, CLONE_NEWNS);
    close(_outer);
    _outer = -1;
  }

 private:
  int _outer = -1;  // the namespace the thread came from
};

}  // namespace testsupport
