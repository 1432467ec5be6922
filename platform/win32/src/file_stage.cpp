// Files copied across file systems and put in place whole. The copy is
// written into an unnamed file in the target's folder (O_TMPFILE), which
// gets a name only when it is complete and is renamed over the target at
// once: a process ended during the copy leaves nothing beside the target,
// and the target is the old file or the new one at every instant. Where the
// file system has no unnamed files the copy is written under a staged name
// instead, "<target>.mv<random>". A copy is locked from its opening until
// it has its target's name, so the staged names an ended process left
// behind (also in the moment between naming and renaming an unnamed copy)
// are told from a live one's by their lock, whatever pid namespace either
// runs in, and removed by the next move onto the same target when they are
// the user's own, whether that move crosses file systems or not: a later
// install may have its temporary folder elsewhere. In a folder where others
// may rename entries (open to all, not sticky) another user can put a file
// of theirs at the staged name before the rename: the copy is renamed only
// while its name still holds the file this run opened, and the target is
// looked at after the rename, so such a file is never reported put in
// place.
//
// Moves are durable: the data reaches the disk before the rename that makes
// it the target and the folder's entry after it, so that a power cut never
// shows the new name with no data behind it. That costs a sync per file
// (see bench/pinst/install_bench.cpp, which turns it off to measure it).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// A staged copy's name beside its target: "<leaf>.mv<random>".
std::string staged_prefix(const std::string& leaf) { return leaf + ".mv"; }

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

void remove_stale_staged(const ItemPlace& to) {
  clear_ended_leftovers(to.dir(), LeftoverKind::kFile, staged_prefix(to.leaf()));
}

int open_locked_temporary(int dir, int named_dir, const std::string& prefix, LockedFile& file, Naming naming) {
  file = LockedFile{};
  file.dir = named_dir;
  if (naming == Naming::kUnnamedWherePossible) {
    file.fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file.fd >= 0) {
      // Locked before it has a name, so no name of it is ever an ended run's.
      if (flock(file.fd, LOCK_EX) == 0) return 0;
      const int err = errno;
      drop_locked(file);
      return err;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  // A file system without unnamed files: named from its making.
  file.fd = open_locked_file(named_dir, prefix, file.named);
  return file.fd < 0 ? errno : 0;
}

void drop_locked(LockedFile& file) {
  // Its name goes only while it still names the file, as drop_staged's.
  if (!file.named.empty() && file.dir >= 0 && file.fd >= 0 && still_named(file.dir, file.named, file.fd))
    unlinkat(file.dir, file.named.c_str(), 0);
  if (file.fd >= 0) close(file.fd);
  file = LockedFile{};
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
  LockedFile file;
  int err = open_locked_temporary(to.dir(), to.dir(), staged_prefix(to.leaf()), file);
  if (!err && fstat(file.fd, &staged.written) != 0) err = errno;
  if (err) {
    close(in);
    drop_locked(file);
    drop_staged(staged);
    return err;
  }
  staged.fd = file.fd;
  staged.named = file.named;
  err = copy_data(in, staged.fd);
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

int place_staged(StagedFile& staged, const ItemPlace& to, bool replace) {
  if (staged.fd < 0) return EBADF;
  // The folder the copy was staged in: the target's, as it was reached then.
  if (staged.dir < 0 && (staged.dir = fcntl(to.dir(), F_DUPFD_CLOEXEC, 0)) < 0) return errno;
  if (staged.named.empty()) {
    if (const int err = name_locked_file(staged.fd, staged.dir, staged_prefix(to.leaf()), staged.named)) return err;
  }
  named_point();
  // The copy's lock is held until it has its target's name: a descriptor
  // of its own keeps it while the writing one is closed (which reports what
  // the file system could not write).
  const int lock = fcntl(staged.fd, F_DUPFD_CLOEXEC, 0);
  if (lock < 0) return errno;
  const int closed = close(staged.fd) != 0 ? errno : 0;
  staged.fd = -1;
  // Its name is beside the target, where another user who may rename in
  // that folder can put a file of theirs in its place: it is renamed only
  // while it is still the file this run wrote, and the target is looked at
  // again after, so that a file exchanged in at the last instant is never
  // reported put in place. (What is there then is what that user could
  // have renamed over the target anyway.)
  int err = closed;
  if (!err && !still_named(staged.dir, staged.named, lock)) {
    err = kCopyExchanged;
  } else if (!err) {
    err = rename_item(staged.dir, staged.named, to.dir(), to.leaf(), replace);
    if (!err) {
      staged.named.clear();
      staged.placed = true;
      struct stat placed;
      if (fstatat(to.dir(), to.leaf().c_str(), &placed, AT_SYMLINK_NOFOLLOW) != 0 ||
          placed.st_dev != staged.written.st_dev || placed.st_ino != staged.written.st_ino)
        err = kCopyExchanged;
    }
  }
  // Not placed: the copy goes while its lock is held, where its name still
  // names it.
  if (err && !staged.named.empty() && still_named(staged.dir, staged.named, lock))
    unlinkat(staged.dir, staged.named.c_str(), 0);
  staged.named.clear();
  close(lock);
  return err;
}

void drop_staged(StagedFile& staged) {
  // Its name goes only while it still names the copy, and while it is locked.
  if (!staged.named.empty() && staged.dir >= 0 && staged.fd >= 0 && still_named(staged.dir, staged.named, staged.fd))
    unlinkat(staged.dir, staged.named.c_str(), 0);
  if (staged.fd >= 0) close(staged.fd);
  staged.fd = -1;
  staged.named.clear();
  if (staged.dir >= 0) close(staged.dir);
  staged.dir = -1;
}

}  // namespace win32

namespace win32::seams {

void set_durable_moves(bool durable) { win32::g_durable.store(durable, std::memory_order_relaxed); }

}  // namespace win32::seams
