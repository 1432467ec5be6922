// Files copied across file systems and put in place whole. The copy is
// written into an unnamed file in the target's folder (O_TMPFILE), which
// gets a name only when it is complete and is renamed over the target at
// once: a process ended during the copy leaves nothing beside the target,
// and the target is the old file or the new one at every instant. Where the
// file system has no unnamed files the copy is written under a staged name
// instead. The names a process ended before its rename left behind (also in
// the moment between naming and renaming an unnamed copy) are removed by
// the next move onto the same target, whether that one crosses file systems
// or not: a later install may have its temporary folder elsewhere.
//
// Moves are durable: the data reaches the disk before the rename that makes
// it the target and the folder's entry after it, so that a power cut never
// shows the new name with no data behind it. That costs a sync per file
// (see bench/pinst/install_bench.cpp, which turns it off to measure it).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "confined_path.h"
#include "file_internal.h"
#include "win32/seams.h"

namespace win32 {
namespace {

std::atomic<bool> g_durable{true};

constexpr const char* kCreationAttribute = "user.velbrin.creation";

std::string staged_name(const std::string& leaf, long pid, int attempt) {
  return leaf + ".mv" + std::to_string(pid) + "-" + std::to_string(attempt);
}

// A free staged name of this process beside `to` ("" when none is free).
std::string free_staged_name(const ItemPlace& to) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = staged_name(to.leaf(), static_cast<long>(getpid()), attempt);
    struct stat taken;
    if (fstatat(to.dir(), name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return name;
  }
  return {};
}

// The process id of a staged name of `leaf` ("<leaf>.mv<pid>-<n>"), or 0.
long staged_owner(const std::string& entry, const std::string& leaf) {
  const std::string prefix = leaf + ".mv";
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  size_t pos = prefix.size();
  long pid = 0;
  size_t digits = 0;
  while (pos < entry.size() && entry[pos] >= '0' && entry[pos] <= '9' && digits < 10) {
    pid = pid * 10 + (entry[pos++] - '0');
    ++digits;
  }
  if (digits == 0 || pos >= entry.size() || entry[pos] != '-' || pos + 1 == entry.size()) return 0;
  for (++pos; pos < entry.size(); ++pos)
    if (entry[pos] < '0' || entry[pos] > '9') return 0;
  return pid;
}

}  // namespace

int copy_data(int in, int out) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    exit_point(StepKind::kCopyChunk);
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += w;
    }
  }
}

int sync_data(int fd) {
  if (!g_durable.load(std::memory_order_relaxed)) return 0;
  while (fdatasync(fd) != 0) {
    if (errno == EINTR) continue;
    // Items that cannot be synced (a pipe, a file system without it) have nothing to lose.
    return errno == EINVAL || errno == EROFS ? 0 : errno;
  }
  return 0;
}

int sync_data_of(const ItemPlace& item) {
  if (!g_durable.load(std::memory_order_relaxed)) return 0;
  // Read-only is enough to sync; a link is not followed (what it points to is not being moved).
  const int fd = item.open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP || errno == EACCES ? 0 : errno;
  struct stat st;
  const int err = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? sync_data(fd) : 0;
  close(fd);
  return err;
}

int sync_data_of(const std::string& host_path) {
  if (!g_durable.load(std::memory_order_relaxed)) return 0;
  ItemPlace item;
  if (int err = item.reach(host_path)) return err;
  return sync_data_of(item);
}

int sync_folder_of(const ItemPlace& item) {
  if (!g_durable.load(std::memory_order_relaxed)) return 0;
  const int fd = openat(item.dir(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    err = errno == EINVAL || errno == EROFS ? 0 : errno;
    break;
  }
  close(fd);
  return err;
}

int sync_folder_of(const std::string& host_path) {
  if (!g_durable.load(std::memory_order_relaxed)) return 0;
  ItemPlace item;
  if (int err = item.reach(host_path)) return err;
  return sync_folder_of(item);
}

void remove_stale_staged(const ItemPlace& to) {
  const int listing = openat(to.dir(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    const long pid = staged_owner(entry->d_name, to.leaf());
    if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
    // A process that still runs may still rename its copy.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    stale.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) {
    struct stat st;
    if (fstatat(to.dir(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(to.dir(), name.c_str(), 0);
  }
}

void remove_stale_staged(const std::string& to) {
  ItemPlace place;
  if (place.reach(to) == 0) remove_stale_staged(place);
}

int stage_copy(const ItemPlace& from, const ItemPlace& to, StagedFile& staged) {
  remove_stale_staged(to);
  int in = from.open(O_RDONLY);
  if (in < 0) return errno;
  struct stat st;
  if (fstat(in, &st) != 0) {
    const int err = errno;
    close(in);
    return err;
  }
  staged.dir = fcntl(to.dir(), F_DUPFD_CLOEXEC, 0);
  if (staged.dir < 0) {
    const int err = errno;
    close(in);
    return err;
  }
  staged.fd = openat(to.dir(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (staged.fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    staged.named = free_staged_name(to);
    if (staged.named.empty()) {
      close(in);
      drop_staged(staged);
      return EEXIST;
    }
    staged.fd = openat(to.dir(), staged.named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (staged.fd < 0) staged.named.clear();
  }
  if (staged.fd < 0) {
    const int err = errno;
    close(in);
    drop_staged(staged);
    return err;
  }
  int err = copy_data(in, staged.fd);
  if (!err) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    fchmod(staged.fd, st.st_mode & 07777);
    futimens(staged.fd, times);
    int64_t ticks;
    if (fgetxattr(in, kCreationAttribute, &ticks, sizeof ticks) == sizeof ticks &&
        fsetxattr(staged.fd, kCreationAttribute, &ticks, sizeof ticks, 0) != 0)
      err = errno;
    if (!err) err = sync_data(staged.fd);
  }
  close(in);
  if (err) drop_staged(staged);
  return err;
}

int stage_copy(const std::string& from, const std::string& to, StagedFile& staged) {
  ItemPlace source, target;
  if (int err = source.reach(from)) return err;
  if (int err = target.reach(to)) return err;
  return stage_copy(source, target, staged);
}

int place_staged(StagedFile& staged, const ItemPlace& to, bool replace) {
  if (staged.fd < 0) return EBADF;
  // The folder the copy was staged in: the target's, as it was reached then.
  if (staged.dir < 0 && (staged.dir = fcntl(to.dir(), F_DUPFD_CLOEXEC, 0)) < 0) return errno;
  if (staged.named.empty()) {
    std::string name = free_staged_name(to);
    if (name.empty()) return EEXIST;
    const std::string self = fd_path(staged.fd);
    if (linkat(AT_FDCWD, self.c_str(), staged.dir, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        linkat(staged.fd, "", staged.dir, name.c_str(), AT_EMPTY_PATH) != 0)
      return errno;
    staged.named = name;
  }
  named_point();
  if (close(staged.fd) != 0) {
    staged.fd = -1;
    return errno;
  }
  staged.fd = -1;
  if (int err = rename_item(staged.dir, staged.named, to.dir(), to.leaf(), replace)) return err;
  staged.named.clear();
  return 0;
}

int place_staged(StagedFile& staged, const std::string& to) {
  ItemPlace target;
  if (int err = target.reach(to)) return err;
  return place_staged(staged, target);
}

void drop_staged(StagedFile& staged) {
  if (staged.fd >= 0) close(staged.fd);
  staged.fd = -1;
  if (!staged.named.empty() && staged.dir >= 0) unlinkat(staged.dir, staged.named.c_str(), 0);
  staged.named.clear();
  if (staged.dir >= 0) close(staged.dir);
  staged.dir = -1;
}

}  // namespace win32

namespace win32::seams {

void set_durable_moves(bool durable) { win32::g_durable.store(durable, std::memory_order_relaxed); }

}  // namespace win32::seams
