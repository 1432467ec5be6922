// A disk of a test's own as Linux users mount the disks they share with
// Windows: an image file made exFAT or NTFS and mounted through FUSE
// (exfat-fuse, ntfs-3g), whose modes and owners come from the mount
// options, not from what is stored. It is mounted with the calling thread
// in a mount namespace of its own (MountNamespace says who sees it).
// Nothing can stay mounted on the machine whatever ends the test: the FUSE
// server is killed when the test dies (by a keeper, the test's child,
// which leaves the namespace last: started_server says why), the namespace
// goes with the last process in it, and the loop device exFAT needs (its
// server takes only a block device from root) clears itself once nothing
// holds it. The object unmounts the disk and takes the thread back to the
// namespace it came from when it goes, and removes the log of its tools
// (the image is the caller's). Only root may make one, on a machine with
// /dev/fuse and loop devices.
//
//   testsupport::FuseDisk disk(testsupport::FuseDisk::kExfat, base / "disk.img", base / "disk", "uid=0,umask=022");
//   if (!disk.why().empty()) GTEST_SKIP() << disk.why();
#pragma once

#include <fcntl.h>
#include <linux/loop.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "reap_child.h"
#include "mount_namespace.h"

namespace testsupport {

class FuseDisk {
 public:
  enum Kind { kExfat, kNtfs };

  // Makes `image` (`megabytes` large, formatted as `kind`) and mounts it at
  // `at` (made) with the FUSE server's `options` ("" none).
  FuseDisk(Kind kind, const std::filesystem::path& image, const std::filesystem::path& at, const std::string& options,
           int megabytes = 64)
      : _at(at), _log(image.string() + ".log") {
    if (geteuid() != 0) {
      _why = "mounting a disk of its own needs root";
      return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      _why = std::string("no FUSE device (/dev/fuse): ") + std::strerror(errno);
      return;
    }
    if (!_namespace.enter(_why)) return;
    std::error_code ignored;
    std::filesystem::create_directories(at, ignored);
    if (!made_image(kind, image, megabytes)) return;
    std::vector<std::string> words;
    int loop = -1;
    if (kind == kExfat) {
      std::string device;
      loop = attached_loop(image, device);
      if (loop < 0) return;
      // -d keeps the server in the foreground, below its keeper.
      words = {"mount.exfat-fuse", "-d"};
      if (!options.empty()) words.insert(words.end(), {"-o", options});
      words.insert(words.end(), {device, at.string()});
    } else {
      words = {"ntfs-3g", "-o", "no_detach" + (options.empty() ? "" : "," + options), image.string(), at.string()};
    }
    _keeper_pid = started_server(words);
    if (_keeper_pid > 0) await_mount(words.front());
    // The server and the mount hold the loop device now (or it failed): it
    // goes when they let it go.
    if (loop >= 0) close(loop);
  }

  ~FuseDisk() {
    if (_mounted && umount2(_at.c_str(), 0) != 0) umount2(_at.c_str(), MNT_DETACH);
    // A server that never mounted the disk serves nothing: it need not be
    // waited for (its keeper kills it).
    if (_keeper_pid > 0 && !_mounted) kill(_keeper_pid, SIGTERM);
    if (_keeper_pid > 0) reap_child(_keeper_pid);
    _namespace.leave();
    unlink(_log.c_str());
  }
  FuseDisk(const FuseDisk&) = delete;
  FuseDisk& operator=(const FuseDisk&) = delete;

  // "" once the disk is mounted, else the reason it could not be.
  const std::string& why() const { return _why; }

 private:
  // Runs `words` (the program found on the search path), its output kept;
  // whether it exited 0, else `_why` says what failed.
  bool ran(const std::vector<std::string>& words) {
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      exec(words);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      _why = words.front() + " failed (is its package installed?): " + log_text();
      return false;
    }
    return true;
  }

  [[noreturn]] static void exec(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // The system's folders, where the caller's search path leaves them out.
    for (const std::string folder : {"/usr/sbin/", "/sbin/"}) execv((folder + words.front()).c_str(), argv.data());
    _exit(127);
  }

  std::string log_text() const {
    std::ifstream in(_log, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

  bool made_image(Kind kind, const std::filesystem::path& image, int megabytes) {
    const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ftruncate(fd, off_t(megabytes) << 20) == 0;
    if (fd >= 0) close(fd);
    if (!sized) {
      _why = "no image at " + image.string() + ": " + std::strerror(errno);
      return false;
    }
    if (kind == kExfat) return ran({"mkfs.exfat", image.string()});
    return ran({"mkntfs", "-F", "-Q", "-q", image.string()});
  }

  // A loop device backed by `image` that clears itself once closed by all,
  // held open by the returned descriptor (-1 where none could be made, with
  // `_why` saying why); its path goes to `device`.
  int attached_loop(const std::filesystem::path& image, std::string& device) {
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
    int loop = -1;
    // Another process may take the free device first: ask again.
    for (int tries = 0; loop < 0 && control >= 0 && backing >= 0 && tries < 100; ++tries) {
      const int number = ioctl(control, LOOP_CTL_GET_FREE);
      if (number < 0) break;
      device = "/dev/loop" + std::to_string(number);
      loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
      if (loop < 0) break;
      loop_config config{};
      config.fd = static_cast<unsigned>(backing);
      config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
      if (ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
        const int error = errno;
        close(loop);
        loop = -1;
        errno = error;
        if (error != EBUSY) break;
      }
    }
    if (loop < 0) _why = "no loop device for the image: " + std::string(std::strerror(errno));
    if (control >= 0) close(control);
    if (backing >= 0) close(backing);
    return loop;
  }

  // The FUSE server, run in the foreground below a keeper, the test's child
  // (whose pid it returns), that ends as the server ends, with its status.
  // When the test dies, the system tells the keeper, which kills the server
  // and waits for it before it ends itself: the namespace then goes with the
  // keeper, after the server has let go of its FUSE device. A disk on a
  // block device (exFAT's) whose server is the last to leave the namespace
  // would be unmounted while that server still holds the device; the
  // unmounting would wait for an answer that never comes and keep the disk,
  // and its loop device, for good.
  pid_t started_server(const std::vector<std::string>& words) {
    const pid_t parent = getpid();
    const pid_t keeper = fork();
    if (keeper == 0) {
      sigset_t signals;
      sigemptyset(&signals);
      sigaddset(&signals, SIGTERM);
      sigaddset(&signals, SIGCHLD);
      sigprocmask(SIG_BLOCK, &signals, nullptr);
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      const pid_t server = fork();
      if (server == 0) {
        sigprocmask(SIG_UNBLOCK, &signals, nullptr);
        // Where the keeper is killed outright, the server goes too.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int out = open(_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        exec(words);
      }
      if (server < 0) _exit(1);
      for (;;) {
        int got = 0;
        if (sigwait(&signals, &got) != 0) continue;
        if (got == SIGTERM) kill(server, SIGKILL);
        int status = 0;
        if (waitpid(server, &status, got == SIGTERM ? 0 : WNOHANG) == server)
          _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      }
    }
    if (keeper < 0) _why = std::string("no FUSE server started: ") + std::strerror(errno);
    return keeper;
  }

  // A mount table's path as it is: the table writes a space, a tab, a line
  // break and a backslash as a backslash and three octal digits.
  static std::string unescaped(const std::string& field) {
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
      const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
      if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
        path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
        i += 3;
      } else {
        path += field[i];
      }
    }
    return path;
  }

  // Waits for the disk to be mounted at `_at`, or for the server to end.
  // The mount is in the calling thread's namespace, so it is looked for in
  // that thread's own table: /proc/self is the program's first thread,
  // which may be in another.
  void await_mount(const std::string& server) {
    const auto deadline = hang_deadline();
    const std::string at = std::filesystem::canonical(_at).string();
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream mounts("/proc/thread-self/mountinfo");
      for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, point;
        fields >> id >> parent >> numbers >> root >> point;
        if (unescaped(point) == at && line.find(" - fuse") != std::string::npos) {
          _mounted = true;
          return;
        }
      }
      int status = 0;
      if (waitpid(_keeper_pid, &status, WNOHANG) == _keeper_pid) {
        _keeper_pid = -1;
        _why = server + " ended without mounting the disk (status " + std::to_string(status) + "): " + log_text();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    _why = server + " did not mount the disk within the hang margin: " + log_text();
  }

  std::filesystem::path _at;
  std::string _log;
  MountNamespace _namespace;
  pid_t _keeper_pid = -1;  // the FUSE server's keeper's process (started_server)
  bool _mounted = false;
  std::string _why;
};

}  // namespace testsupport
