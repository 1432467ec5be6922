// Where an item's trash is, and how its entries are made.
//
// The trash is found from the disk the item truly lives on: the device of
// its folder's descriptor, and that device's mount point from the mount
// table (the longest mount point of the device above the folder's resolved
// path; where the table does not tell, the resolved path walked up while
// the device stays the same). A folder typed as a link to another disk thus
// gets that disk's trash, never one inside the folder. In the order the
// desktop's trash readers look:
//
//  1. the home trash, when it is on the item's disk;
//  2. "$topdir/.Trash/$uid", where "$topdir/.Trash" is a folder (no link)
//     with the sticky bit, as an administrator makes it for every user;
//  3. "$topdir/.Trash-$uid", made for the user;
//  4. the home trash on another disk: the item is kept there by a copy, the
//     way a replace keeps another user's file; a folder cannot be kept so,
//     and fails with kNoTrash.
//
// Below "$topdir" nothing is followed: each folder of 2 and 3 is made with
// mkdirat relative to its parent's descriptor, opened O_NOFOLLOW and
// checked (a folder; for "$uid" and ".Trash-$uid" the user's own, its mode
// set to 0700 on that descriptor) before anything is made inside it, so a
// link planted at one of those names gets nothing made where it points. A
// disk that keeps no per-user owners or modes (FAT, exFAT, NTFS through
// FUSE: every item's come from the mount, so another user's folder there
// reads as the mount says, root's and 0777 perhaps) has nothing private to
// anyone: its trash folder is taken as the mount makes it, where the disk
// is known or, asked as the folder making asks it, found to be such. A
// trash folder made and then not used goes again at once, empty.
//
// An entry is whole or absent. Its info file reserves its name, as the
// trash readers expect: it is written unnamed (O_TMPFILE in "info", or
// under a temporary name in the trash folder where the file system has no
// unnamed files), synced, and given its name by a link, or a rename that
// keeps what is there, that fails when the name is taken, so the name is
// reserved atomically and the info a reader finds is always whole. A disk
// with neither (FUSE exFAT: no hard links, no RENAME_NOREPLACE) reserves the
// name as the trash's own convention does, by creating it empty with
// O_EXCL; the whole info, written and synced under its temporary name, is
// then renamed over that reservation. A reader there may meet the empty
// reservation for that instant (an info naming no item, so no entry to
// list), never a part of an info. The item follows under the same name in
// "files": a hard link or a rename of the item that replaces nothing
// (atomic), or a copy written unnamed the same way, synced, and only then
// named; on a disk without such a rename, only to a name found free (a
// name in "files" is the entry's own while its info is held: nothing that
// keeps the convention takes it). A name found taken in "files" (by an item
// that reserved none) is never replaced: the entry moves to the next free
// name. Between the info and its item a reader may find an info whose file
// is missing, never a torn file.
//
// The run that reserves an entry holds its info locked (a lock of the open
// file, taken before the info is named and dropped by the system when the
// process ends) until it is done with the entry. That lock, never the
// absence of a file, tells a running run's reservation from an ended one's:
// two runs that meet each get an entry of their own, and neither takes the
// other's. An empty reservation is held from just after its making, and
// the run fills it only where, once held, its name is still that file; one
// another process locked first (any local user may, on a disk open to all)
// and still holds after the run has paused two seconds in all asking for it
// is left to it, and the entry takes the next name. A reservation no run holds, still empty after the time another
// program's writing of it may take, is an ended run's, and the next entry
// fills it (under its own lock) instead of leaving an info no reader can
// list. A process ended between the info and its item leaves that info
// reserved and no longer held: the next entry for the same path takes it
// (holding it in turn) and completes it; a copy ended half written leaves
// nothing named (an unnamed file goes with the process, a temporary name of
// a process that no longer runs is removed by the next entry in that
// trash).
// An entry whose file an ended run already made (the item now at its name,
// or its whole copy) is taken as it is.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "file_internal.h"
#include "home_folders.h"
#include "resolved_path.h"
#include "trash_internal.h"

namespace win32 {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::string percent_encoded(const std::string& path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

std::string parent_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string deletion_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string home_trash() {
  const std::string data = xdg_base_folder("XDG_DATA_HOME", ".local/share");
  return data.empty() ? std::string() : data + "/Trash";
}

// The resolved path of an open folder ("" where the system does not tell).
std::string path_of_folder(int fd) { return resolved_path_of(fd); }

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// A mount table's path: spaces, tabs, line breaks and backslashes come as
// three octal digits after a backslash.
std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && is_octal(text[i + 1]) && is_octal(text[i + 2]) &&
        is_octal(text[i + 3])) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool is_within(const std::string& path, const std::string& folder) {
  if (folder == "/") return path[0] == '/';
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The mount point of `device` that holds the folder at `resolved`: from the
// mount table, else the resolved path walked up while the device holds.
std::string top_dir_of(const std::string& resolved, dev_t device) {
  std::string top;
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point;
    if (!(fields >> id >> parent >> numbers >> root >> point)) continue;
    unsigned major_number = 0, minor_number = 0;
    if (std::sscanf(numbers.c_str(), "%u:%u", &major_number, &minor_number) != 2) continue;
    if (makedev(major_number, minor_number) != device) continue;
    point = unescaped(point);
    if (point.size() > top.size() && is_within(resolved, point)) top = point;
  }
  if (!top.empty()) return top;
  top = resolved;
  while (top != "/") {
    std::string up = parent_of(top);
    struct stat st;
    if (stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

// Temporary names in the trash folder: this, then a private name part.
// Each is locked while its write lives, so the next run clears only what
// ended runs left (clear_ended_leftovers).
constexpr const char* kTemporaryPrefix = ".velbrin-";

// Removes the folder `name` in `parent` that this call made (open as `fd`)
// and does not use after all: only where the name still holds it, and only
// empty.
void drop_made(int parent, const std::string& name, int fd) {
  if (still_named(parent, name, fd)) unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Makes (where missing) and opens the folder `name` in `parent`, no link
// followed; -1 with errno set when it is no folder. `owned`: it must be the
// user's own, and is made private; on a disk that keeps no per-user owners
// or modes (every item's come from the mount, as the folder making asks the
// disk: file_internal.h) it is whatever the mount makes it, as every folder
// there is. `made`: this call made it. A folder this call made and refuses
// is removed (empty) where it reads as made here, the user's or on such a
// disk; one of another user's put at its name stays as it is.
int folder_in(int parent, const std::string& name, bool owned, bool& made) {
  made = mkdirat(parent, name.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) return -1;
  int fd = openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) {
    // Where something else is at the name it is not this call's to remove.
    const int err = errno;
    if (made && err != ENOENT && err != ENOTDIR && err != ELOOP) unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    errno = err;
    return -1;
  }
  struct stat st {};
  int err = fstat(fd, &st) != 0 ? errno : !S_ISDIR(st.st_mode) ? ENOTDIR : 0;
  if (!err && owned && st.st_uid != getuid()) err = EACCES;
  if (!err && owned && (st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) err = errno;
  bool rightless = false;
  if (err && owned && S_ISDIR(st.st_mode) &&
      ask_disk_rights(fd, std::string(kTemporaryPrefix) + random_name_part(), rightless) == 0 && rightless)
    err = 0;
  if (err) {
    if (made && S_ISDIR(st.st_mode) && (st.st_uid == getuid() || rightless)) drop_made(parent, name, fd);
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Opens "files" and "info" in the trash whose folder is open as `root`;
// where either is missing, those this call made go again (`made_root`: so
// does the trash folder, `name` in `parent`).
int open_parts(TrashFolder& trash, int parent = -1, const std::string& name = {}, bool made_root = false) {
  bool made_files = false, made_info = false;
  trash.files = folder_in(trash.root, "files", false, made_files);
  int err = trash.files < 0 ? errno : 0;
  if (!err) {
    trash.info = folder_in(trash.root, "info", false, made_info);
    if (trash.info < 0) err = errno;
  }
  if (!err) return 0;
  if (made_files) drop_made(trash.root, "files", trash.files);
  if (made_info) drop_made(trash.root, "info", trash.info);
  if (made_root) drop_made(parent, name, trash.root);
  return err;
}

// A trash the user's own settings place (the home trash, the emulated
// world's): its path is followed as the user set it.
int open_named_trash(const std::string& path, dev_t device, TrashFolder& trash) {
  make_plain_folders(path);
  trash.root = open(path.c_str(), kFolderFlags);
  struct stat st;
  if (trash.root < 0 || fstat(trash.root, &st) != 0) return errno;
  trash.on_item_disk = st.st_dev == device;
  return open_parts(trash);
}

// The trash at the top of the item's disk (2 and 3 of the file's comment).
int open_top_trash(int item_dirfd, dev_t device, TrashFolder& trash) {
  std::string resolved = path_of_folder(item_dirfd);
  if (resolved.empty()) return ENOENT;
  const std::string top = top_dir_of(resolved, device);
  const int top_fd = open(top.c_str(), kFolderFlags);
  struct stat st;
  if (top_fd < 0 || fstat(top_fd, &st) != 0 || st.st_dev != device) {
    if (top_fd >= 0) close(top_fd);
    return ENOENT;
  }
  const std::string uid = std::to_string(getuid());
  bool made = false;
  int shared = openat(top_fd, ".Trash", kFolderFlags | O_NOFOLLOW);
  if (shared >= 0) {
    if (fstat(shared, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
      trash.root = folder_in(shared, uid, true, made);
    }
    if (trash.root >= 0 && open_parts(trash, shared, uid, made) != 0) trash = TrashFolder();
    close(shared);
  }
  if (trash.root < 0) {
    const std::string own = ".Trash-" + uid;
    trash.root = folder_in(top_fd, own, true, made);
    if (trash.root >= 0 && open_parts(trash, top_fd, own, made) != 0) trash = TrashFolder();
  }
  close(top_fd);
  if (trash.root < 0) return EACCES;
  trash.on_item_disk = fstat(trash.root, &st) == 0 && st.st_dev == device;
  return 0;
}

// A file being written for the trash (open_locked_temporary): unnamed in
// `folder`, or under a temporary name in the trash folder where the file
// system has no unnamed files or `naming` asks for a name.
int open_written(const TrashFolder& trash, int folder, LockedFile& file,
                 Naming naming = Naming::kUnnamedWherePossible) {
  if (naming == Naming::kUnnamedWherePossible && injected_failure("SHFileOperationW.unnamed"))
    naming = Naming::kNamedFromMaking;
  return open_locked_temporary(folder, trash.root, kTemporaryPrefix, file, naming);
}

// Renames `from` in `from_dir` to `name` in `dir` without replacing
// anything there (EEXIST where it is taken). Where the file system renames
// only by replacing (no RENAME_NOREPLACE), only to a name found free: for a
// name in "files" that is sound, since the name is the entry's own while
// its info is held and nothing but another entry (reserving an info of its
// own first) takes a name there; for the item put back in its folder, what
// another user can put at its name in the instant between the look and the
// rename is what a disk without such a rename lets that user replace anyway.
int rename_keeping(int from_dir, const std::string& from, int dir, const std::string& name) {
  if (injected_failure("MoveFileExW.no_replace")) {
    errno = EINVAL;
  } else if (renameat2(from_dir, from.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat taken;
  if (fstatat(dir, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return renameat(from_dir, from.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
}

// A hard link that the file system refuses (as it does on a disk without
// hard links) where the test build says so.
int link_in(int from_dir, const std::string& from, int dir, const std::string& name) {
  if (injected_failure("SHFileOperationW.no_links")) return EPERM;
  return linkat(from_dir, from.c_str(), dir, name.c_str(), 0) == 0 ? 0 : errno;
}

// Names the written file `name` in `folder`, never over another item there
// (EEXIST when the name is taken); it stays open, and where naming fails it
// stays unnamed. `found_free`: where the file system can neither link nor
// rename without replacing, it may be renamed to a name found free (see
// rename_keeping), else that is ENOTSUP.
int name_unnamed(const TrashFolder& trash, LockedFile& file, int folder, const std::string& name, bool found_free) {
  if (file.named.empty()) return link_unnamed(file.fd, folder, name);
  int err = link_in(trash.root, file.named, folder, name);
  if (err == 0) {
    unlinkat(trash.root, file.named.c_str(), 0);
    file.named.clear();
    return 0;
  }
  if (err == EEXIST) return EEXIST;
  if (found_free) {
    err = rename_keeping(trash.root, file.named, folder, name);
  } else if (injected_failure("MoveFileExW.no_replace")) {
    err = ENOTSUP;
  } else if (renameat2(trash.root, file.named.c_str(), folder, name.c_str(), RENAME_NOREPLACE) != 0) {
    err = errno == EINVAL || errno == ENOSYS ? ENOTSUP : errno;
  } else {
    err = 0;
  }
  if (err == 0) file.named.clear();
  return err;
}

bool write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// How long a run waits for the lock of a reservation it is to fill: a run
// that looks at it (take_ended) holds it for one read. On a disk open to
// all (ntfs-3g without options, FAT with umask=0) any local user may open
// and lock it for good; past this the name is left to whoever holds it.
constexpr long kHoldWaitMs = 2000;

// Locks the info open as `fd` for the run that fills its entry, asked again
// while another holds it, after pauses that add up to `wait_ms`; whether it
// is held (errno set where not: EAGAIN or EACCES where another still holds
// it).
bool hold(int fd, long wait_ms) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  long waited = 0, pause = 1;
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EACCES) || waited >= wait_ms) return false;
    const struct timespec nap = {0, pause * 1000000L};
    nanosleep(&nap, nullptr);
    waited += pause;
    pause = std::min(pause * 2, 50L);
  }
  return true;
}

// Writes `text` whole into the file and holds it, before it has its name:
// no run ever finds it named and not held.
int write_held(LockedFile& file, const std::string& text) {
  if (!write_all(file.fd, text)) return errno ? errno : EIO;
  if (int err = sync_data(file.fd)) return err;
  return hold(file.fd, 0) ? 0 : errno;
}

// The reservation open as `reserved` at `name` in "info", made by this run
// or an ended run's (see take_ended), takes the whole info written to the
// temporary `file` by a rename over it: a reader finds the reservation
// empty or the info whole, never a part of it. The reservation is held
// first (waiting for a run that is looking at it, kHoldWaitMs at most) and
// must then still be at its name: a run may take an empty one no run holds
// in the instant between its making and its hold, and the name is that
// run's then (EEXIST); one still held by another after the wait is left to
// it as well (EEXIST). Once filled, the name is `file`, held as the whole
// info was.
int fill_reservation(const TrashFolder& trash, LockedFile& file, int reserved, const std::string& name) {
  if (!hold(reserved, kHoldWaitMs)) return errno == EAGAIN || errno == EACCES ? EEXIST : errno;
  if (!still_named(trash.info, name, reserved)) return EEXIST;
  if (renameat(trash.root, file.named.c_str(), trash.info, name.c_str()) != 0) return errno;
  file.named.clear();
  return 0;
}

// Writes the info file `name` whole (see the file's comment) and holds it
// (`held`); EEXIST when the name is taken.
int place_info(const TrashFolder& trash, const std::string& name, const std::string& text, int& held) {
  LockedFile file;
  int err = open_written(trash, trash.info, file);
  if (!err) err = write_held(file, text);
  if (!err) err = name_unnamed(trash, file, trash.info, name, false);
  if (err == ENOTSUP && !file.named.empty()) {
    // A file system without links or a rename that keeps what is there:
    // the name is reserved as the trash's convention has it, made with
    // O_EXCL, and the whole info renamed over that reservation.
    const int reserved = openat(trash.info, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    err = reserved < 0 ? errno : fill_reservation(trash, file, reserved, name);
    // Not filled: the reservation goes where its name is still it, unless
    // another run took it or holds it still (EEXIST): it is that run's.
    if (err && err != EEXIST && reserved >= 0 && still_named(trash.info, name, reserved))
      unlinkat(trash.info, name.c_str(), 0);
    if (reserved >= 0) close(reserved);
  }
  if (!err) {
    held = std::exchange(file.fd, -1);
    return 0;
  }
  drop_locked(file);
  return err;
}

// Fills the reservation `name` an ended run left empty (open and held as
// `reserved`) with the info `text`; the name then holds it, `held`. EEXIST
// where it is not to be had.
int fill_ended(const TrashFolder& trash, const std::string& name, const std::string& text, int reserved, int& held) {
  LockedFile file;
  int err = open_written(trash, trash.info, file, Naming::kNamedFromMaking);
  if (!err) err = write_held(file, text);
  if (!err) err = fill_reservation(trash, file, reserved, name);
  if (!err) {
    held = std::exchange(file.fd, -1);
    return 0;
  }
  drop_locked(file);
  return err;
}

std::string read_from(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while (text.size() < (1 << 16) && (n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

std::string link_text_at(int folder, const std::string& name) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = readlinkat(folder, name.c_str(), text.data(), text.size());
  return n <= 0 || static_cast<size_t>(n) >= text.size() ? std::string() : text.substr(0, static_cast<size_t>(n));
}

bool same_bytes(int fa, int fb) {
  bool same = fa >= 0 && fb >= 0;
  std::vector<char> x(1 << 16), y(1 << 16);
  while (same) {
    const ssize_t n = read(fa, x.data(), x.size());
    const ssize_t m = n <= 0 ? n : read(fb, y.data(), static_cast<size_t>(n));
    if (n < 0 || m != n) same = false;
    if (!same || n == 0) break;
    same = std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) == 0;
  }
  return same;
}

// Whether the trash's `name` (status `taken`) already keeps the item: the
// item itself (a link of it), or a whole copy an ended run made.
bool keeps_item(int item_dirfd, const std::string& leaf, const struct stat& st, int files, const std::string& name,
                const struct stat& taken) {
  if (taken.st_dev == st.st_dev && taken.st_ino == st.st_ino) return true;
  if (S_ISREG(st.st_mode) && S_ISREG(taken.st_mode)) {
    if (taken.st_size != st.st_size) return false;
    const int fa = openat(item_dirfd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int fb = openat(files, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool same = same_bytes(fa, fb);
    if (fa >= 0) close(fa);
    if (fb >= 0) close(fb);
    return same;
  }
  if (S_ISLNK(st.st_mode) && S_ISLNK(taken.st_mode)) {
    const std::string text = link_text_at(item_dirfd, leaf);
    return !text.empty() && text == link_text_at(files, name);
  }
  return false;
}

// Whether a refused hard link is one the system may refuse for a file it
// still lets be copied (another user's file, no links, another disk).
bool link_refused(int err) {
  return err == EPERM || err == EACCES || err == EXDEV || err == EMLINK || err == ENOTSUP || err == EOPNOTSUPP ||
         err == ENOSYS;
}

// How long an empty info stays another program's: a desktop trash reserves
// a name empty and writes it after, without a lock this run could see.
constexpr time_t kEmptyInfoSeconds = 60;

// The info `info_name` that a run reserved for the item, where that run has
// ended (the info is not held): held for this one, or -1 where its run
// still holds it, it names another item or it went meanwhile. `empty`: an
// empty reservation no run holds any more, older than another program's
// writing of it takes, is taken too (for any item: it names none).
int take_ended(const TrashEntry& entry, const std::string& info_name, bool& empty) {
  empty = false;
  const int fd = openat(entry.trash.info, info_name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat held, named;
  bool taken = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && hold(fd, 0) &&
               fstatat(entry.trash.info, info_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               named.st_dev == held.st_dev && named.st_ino == held.st_ino;
  if (taken) {
    const std::string text = read_from(fd);
    empty = text.empty() && held.st_mtime + kEmptyInfoSeconds < std::time(nullptr);
    taken = empty || text.find(entry.path_line) != std::string::npos;
  }
  if (taken) return fd;
  close(fd);
  return -1;
}

// Reserves the first free name after the entry's number, or (`take_ended`)
// an ended run's entry for the item met on the way (see reserve_entry).
int reserve_from(int item_dirfd, const std::string& leaf, TrashEntry& entry, bool take_ended_entry) {
  const TrashFolder& trash = entry.trash;
  while (++entry.number < 10000) {
    const std::string chosen = entry.number == 1 ? leaf : leaf + "." + std::to_string(entry.number);
    const std::string info_name = chosen + ".trashinfo";
    int held = -1;
    int err = place_info(trash, info_name, entry.info, held);
    bool empty = false;
    if (err == EEXIST && (held = take_ended(entry, info_name, empty)) >= 0 && empty) {
      // An ended run's reservation that never got its info: a free name.
      const int reserved = held;
      err = fill_ended(trash, info_name, entry.info, reserved, held);
      close(reserved);
      if (err == EEXIST) continue;
    } else if (err == EEXIST) {
      if (!take_ended_entry || held < 0) {
        if (held >= 0) close(held);
        continue;
      }
      // Held, no run fills it: its file stays what it is now, and is taken
      // only where it keeps what is at the item's name now.
      struct stat taken, item;
      const bool file_taken = fstatat(trash.files, chosen.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0;
      if (file_taken && (fstatat(item_dirfd, leaf.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0 ||
                         !keeps_item(item_dirfd, leaf, item, trash.files, chosen, taken))) {
        close(held);
        continue;
      }
      entry.name = chosen;
      entry.held = held;
      entry.kept = file_taken ? Kept::kAlready : Kept::kNothing;
      return 0;
    }
    if (err) return err;
    struct stat taken;
    if (fstatat(trash.files, chosen.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
      // A file without an info holds that name.
      unlinkat(trash.info, info_name.c_str(), 0);
      close(held);
      continue;
    }
    // The reservation reaches the disk before any item is kept under it.
    if (int synced = sync_data(trash.info)) {
      unlinkat(trash.info, info_name.c_str(), 0);
      close(held);
      return synced;
    }
    entry.name = chosen;
    entry.held = held;
    return 0;
  }
  return EEXIST;
}

// The entry's name was found taken in "files" by an item that did not
// reserve it: the entry's info goes, and it takes the next free name.
int next_free(const std::string& leaf, TrashEntry& entry) {
  unlinkat(entry.trash.info, (entry.name + ".trashinfo").c_str(), 0);
  close_fd(entry.held);
  entry.name.clear();
  return reserve_from(-1, leaf, entry, false);
}

}  // namespace

int link_unnamed(int fd, int dir, const std::string& name) {
  // Through the descriptor's entry in /proc, which needs no privilege;
  // AT_EMPTY_PATH where /proc is not mounted.
  if (linkat(AT_FDCWD, fd_path(fd).c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int err = errno;
  if (err != EEXIST && linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return err;
}

TrashFolder::~TrashFolder() {
  close_fd(root);
  close_fd(files);
  close_fd(info);
}

TrashFolder& TrashFolder::operator=(TrashFolder&& other) noexcept {
  if (this != &other) {
    close_fd(root);
    close_fd(files);
    close_fd(info);
    root = std::exchange(other.root, -1);
    files = std::exchange(other.files, -1);
    info = std::exchange(other.info, -1);
    on_item_disk = other.on_item_disk;
  }
  return *this;
}

int trash_for(int item_dirfd, TrashFolder& trash) {
  struct stat folder;
  if (fstat(item_dirfd, &folder) != 0) return errno;
  const std::string world = win32::world_folder();
  if (!world.empty()) return open_named_trash(world + "/Trash", folder.st_dev, trash);
  TrashFolder home;
  const int home_err = open_named_trash(home_trash(), folder.st_dev, home);
  if (!home_err && home.on_item_disk) {
    trash = std::move(home);
    return 0;
  }
  if (open_top_trash(item_dirfd, folder.st_dev, trash) == 0) return 0;
  if (home_err) return kNoTrash;
  trash = std::move(home);
  return 0;
}

TrashEntry::~TrashEntry() { close_fd(held); }

int reserve_entry(int item_dirfd, const std::string& leaf, const std::string& item_path, TrashEntry& entry) {
  entry.kept = Kept::kNothing;
  entry.name.clear();
  entry.number = 0;
  close_fd(entry.held);
  if (int err = trash_for(item_dirfd, entry.trash)) return err;
  clear_ended_leftovers(entry.trash.root, LeftoverKind::kFile, kTemporaryPrefix);
  entry.path_line = "\nPath=" + percent_encoded(item_path) + "\n";
  entry.info = "[Trash Info]" + entry.path_line + "DeletionDate=" + deletion_date() + "\n";
  return reserve_from(item_dirfd, leaf, entry, true);
}

int keep_beside(int item_dirfd, const std::string& leaf, const struct stat& item_st, TrashEntry& entry) {
  if (!S_ISREG(item_st.st_mode) && !S_ISLNK(item_st.st_mode)) return kNoTrash;
  int err = injected_failure("SHFileOperationW.link") || forced_trash_copy() ? EPERM : 0;
  while (!err && (err = link_in(item_dirfd, leaf, entry.trash.files, entry.name)) == EEXIST)
    err = next_free(leaf, entry);
  if (!err) {
    entry.kept = Kept::kLinked;
    return 0;
  }
  return link_refused(err) ? copy_into_trash(item_dirfd, leaf, item_st, entry) : err;
}

int copy_into_trash(int item_dirfd, const std::string& leaf, const struct stat& item_st, TrashEntry& entry) {
  const TrashFolder& trash = entry.trash;
  if (S_ISLNK(item_st.st_mode)) {
    // A link is made whole at once.
    errno = 0;
    const std::string text = link_text_at(item_dirfd, leaf);
    // Gone from its name, or something else there now: the caller looks again.
    if (text.empty()) return errno == ENOENT ? ENOENT : errno == EINVAL ? EAGAIN : EIO;
    int err = 0;
    while (!err && symlinkat(text.c_str(), trash.files, entry.name.c_str()) != 0)
      err = errno == EEXIST ? next_free(leaf, entry) : errno;
    if (err) return err;
    entry.kept = Kept::kCopied;
    return 0;
  }
  if (!S_ISREG(item_st.st_mode)) return kNoTrash;
  if (injected_failure("SHFileOperationW.copy")) return EACCES;
  const int in = openat(item_dirfd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  int err = fstat(in, &st) != 0 ? errno : st.st_ino != item_st.st_ino || st.st_dev != item_st.st_dev ? EAGAIN : 0;
  LockedFile copy;
  if (!err) err = open_written(trash, trash.files, copy);
  if (!err) err = copy_data(in, copy.fd);
  close(in);
  if (!err) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (fchmod(copy.fd, st.st_mode & 07777) != 0 || futimens(copy.fd, times) != 0) err = errno;
  }
  if (!err) err = sync_data(copy.fd);
  while (!err && (err = name_unnamed(trash, copy, trash.files, entry.name, true)) == EEXIST)
    err = next_free(leaf, entry);
  if (err) {
    drop_locked(copy);
    return err;
  }
  entry.kept = Kept::kCopied;
  return close(std::exchange(copy.fd, -1)) == 0 ? 0 : errno;
}

int move_into_trash(int item_dirfd, const std::string& leaf, TrashEntry& entry) {
  if (!entry.trash.on_item_disk) return kNoTrash;
  while (int err = rename_keeping(item_dirfd, leaf, entry.trash.files, entry.name)) {
    if (err != EEXIST) return err == EXDEV ? kNoTrash : err;
    if ((err = next_free(leaf, entry)) != 0) return err;
  }
  entry.kept = Kept::kMovedAway;
  return 0;
}

int sync_entry(const TrashEntry& entry) { return sync_data(entry.trash.files); }

void release_entry(int item_dirfd, const std::string& leaf, TrashEntry& entry) {
  const TrashFolder& trash = entry.trash;
  if (trash.files < 0 || entry.name.empty()) return;
  if (entry.kept == Kept::kMovedAway) {
    // Where the item cannot go back (its name taken meanwhile, which is
    // not replaced) it stays whole in the trash, listed.
    if (rename_keeping(trash.files, entry.name, item_dirfd, leaf) != 0) return;
  } else if (entry.kept != Kept::kNothing) {
    unlinkat(trash.files, entry.name.c_str(), 0);
  }
  unlinkat(trash.info, (entry.name + ".trashinfo").c_str(), 0);
  entry.kept = Kept::kNothing;
}

}  // namespace win32
