// The folders this process made, what a disk says of per-user rights, and
// the one rule built on both: nothing of the install goes below a folder
// that was put where this process was making its own.
//
// In a folder others may write, another user can rename any folder there
// (theirs, or a private one of root's) to the name of one this process is
// making, or has made, at any moment. A folder made is known by how it was
// made (CreateDirectoryW makes it inside a private workshop, file_ops.cpp,
// and notes the descriptor it opened there), never by its name; where it
// was made is noted by name, and whatever is later reached below such a
// place goes only into folders this process made, or into folders of the
// user's own that are readable by all (as another run of the install, by
// the same user, makes them) and that lie, folder by folder, in one this
// process made or at the place itself where something else took the name
// while this process was making its folder there. security.cpp gives rights
// for everyone only to folders made here; the installer's PrivilegedOp
// (refused_folders) refuses a file below a folder refused its rights before
// it even asks, as this rule would.
//
// The places are noted only where another user could exchange the folder:
// where the folder that holds it lets others rename its entries (writable by
// group or others, or another user's). Elsewhere no one but the user could
// have put anything there, so a folder the user removed and made again by
// hand (the plug-in shares these calls for hours in a host) is the user's
// own choice. On a disk without per-user rights (below) nothing is noted:
// everyone who may write there may do anything there already.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "confined_path.h"
#include "file_internal.h"

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace win32 {
namespace {

// A made folder by its device and number, and what tells it from a later
// folder given the same number once it is removed (by anyone, any way): its
// file handle, which carries the inode's generation, or where the file
// system gives no handles, the folder itself held open for the rest of the
// process so that its number is never another's. Handles keep a process
// that makes folders by the thousand (the plug-in lives for hours in a
// host) within its descriptors.
struct MadeRecord {
  std::string handle;
  int held = -1;
};

// A mount by its device and the system's number for the mount, which a
// later mount of another disk given the same device number does not share.
using MountKey = std::pair<dev_t, uint64_t>;

struct MadeFolders {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, MadeRecord> made;
  // Where they were made, by name (as ItemPlace names a path): true, or
  // false where the name was taken while one was being made.
  std::map<std::string, bool> places;
  // What the disks asked answered (note_disk_rights).
  std::map<MountKey, bool> rightless;
  // Folders of the user's that stayed private (own_and_open_to_all); only
  // the rule's walk uses it, on the thread that holds `walk`.
  std::mutex walk;
  std::set<std::pair<dev_t, ino_t>> stayed_private;
};

MadeFolders& made_folders() {
  static MadeFolders* m = new MadeFolders;
  return *m;
}

// The file handle of what `fd` holds (its type and bytes), "" where the file
// system has none.
std::string handle_of(int fd) {
  union {
    struct file_handle head;
    unsigned char room[sizeof(struct file_handle) + MAX_HANDLE_SZ];
  } buffer;
  buffer.head.handle_bytes = MAX_HANDLE_SZ;
  int mount_id = 0;
  if (name_to_handle_at(fd, "", &buffer.head, &mount_id, AT_EMPTY_PATH) != 0) return {};
  std::string handle(reinterpret_cast<const char*>(&buffer.head.handle_type), sizeof buffer.head.handle_type);
  handle.append(reinterpret_cast<const char*>(buffer.head.f_handle), buffer.head.handle_bytes);
  return handle;
}

void drop(MadeRecord& record) {
  if (record.held >= 0) close(record.held);
  record.held = -1;
}

MountKey mount_of(int fd) {
  struct statx sx {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID_UNIQUE | STATX_MNT_ID, &sx) != 0) return {0, 0};
  const uint64_t mount = (sx.stx_mask & (STATX_MNT_ID_UNIQUE | STATX_MNT_ID)) ? sx.stx_mnt_id : 0;
  return {makedev(sx.stx_dev_major, sx.stx_dev_minor), mount};
}

// File system types as the kernel reports them (statfs's f_type).
constexpr long kFatMagic = 0x4d44;        // FAT, vfat, msdos
constexpr long kExfatMagic = 0x2011BAB0;  // the kernel's exFAT
constexpr long kFuseMagic = 0x65735546;   // any FUSE file system
constexpr long kNtfsMagic = 0x5346544e;   // the kernel's old NTFS
constexpr long kNtfs3Magic = 0x7366746e;  // the kernel's NTFS3
constexpr long kCifsMagic = 0xFF534D42;   // SMB1 shares (cifs)
constexpr long kSmb2Magic = 0xFE534D42;   // SMB2 and later shares
constexpr long kSmbMagic = 0x517B;        // the old smbfs

// Whether the disk's own type says it has no per-user owners or modes
// (they come from the mount); whether it may be either, which only what it
// does with an item tells.
enum class TypeSays { kRights, kNoRights, kAsk };

TypeSays type_of_disk(int fd) {
  struct statfs sfs {};
  if (fstatfs(fd, &sfs) != 0) return TypeSays::kRights;
  switch (static_cast<long>(static_cast<unsigned long>(sfs.f_type) & 0xFFFFFFFFul)) {
    case kFatMagic:
    case kExfatMagic:
      return TypeSays::kNoRights;
    case kFuseMagic:
    case kNtfsMagic:
    case kNtfs3Magic:
    case kCifsMagic:
    case kSmb2Magic:
    case kSmbMagic:
      return TypeSays::kAsk;
    default:
      return TypeSays::kRights;
  }
}

// Whether the folder open as `fd` is the user's own and readable and
// enterable by all: one another run of the install made, or the user. Such
// a run renames its folder into place and opens it to all a moment later
// (its umask may make it private until then): one found private is looked
// at again, for a while, before it counts as the user's private folder;
// once it has, it counts so at once for the rest of the process.
bool own_and_open_to_all(int fd, std::set<std::pair<dev_t, ino_t>>& stayed_private) {
  constexpr long kSettleMs = 5000;
  long waited = 0, pause = 1;
  for (;;) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0005) == 0005) return true;
    if (waited >= kSettleMs || stayed_private.count({st.st_dev, st.st_ino}) != 0) {
      stayed_private.insert({st.st_dev, st.st_ino});
      return false;
    }
    const struct timespec nap = {0, pause * 1000000L};
    nanosleep(&nap, nullptr);
    waited += pause;
    pause = std::min(pause * 2, 100L);
  }
}

// Whether another user could exchange the entries of the folder open as
// `dir`: it is writable by group or others, or it is another user's.
bool others_may_rename_in(int dir) {
  struct stat st;
  return fstat(dir, &st) != 0 || (st.st_mode & 022) != 0 || st.st_uid != geteuid();
}

}  // namespace

bool made_here(int fd, const struct stat& st) {
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  const auto it = m.made.find({st.st_dev, st.st_ino});
  if (it == m.made.end()) return false;
  if (it->second.held >= 0) return true;
  if (handle_of(fd) == it->second.handle) return true;
  // The folder made is gone and its number is another's now.
  m.made.erase(it);
  return false;
}

void note_made_folder(int fd, const struct stat& st) {
  MadeRecord record;
  record.handle = handle_of(fd);
  if (record.handle.empty()) {
    record.held = fd;
  } else {
    close(fd);
  }
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto [it, added] = m.made.try_emplace({st.st_dev, st.st_ino});
  // A number already noted and held is this very folder; one noted by a
  // handle was another's, removed since.
  if (!added && it->second.held >= 0) {
    drop(record);
    return;
  }
  it->second = std::move(record);
}

void forget_made_folder(const struct stat& st) {
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto it = m.made.find({st.st_dev, st.st_ino});
  if (it == m.made.end()) return;
  drop(it->second);
  m.made.erase(it);
}

bool disk_may_lack_rights(int fd) { return type_of_disk(fd) != TypeSays::kRights; }

namespace {

// What the disk of `fd` answered when it was asked (ask_disk_rights).
void note_disk_rights(int fd, bool rightless) {
  const MountKey key = mount_of(fd);
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.rightless[key] = rightless;
}

}  // namespace

int ask_disk_rights(int fd, const std::string& probe, bool& rightless) {
  rightless = disk_without_rights(fd);
  if (rightless || !disk_may_lack_rights(fd)) return 0;
  const int file = openat(fd, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return errno == EEXIST || errno == EACCES || errno == EPERM ? 0 : errno;
  struct stat st;
  const int err = fstat(file, &st) != 0 ? errno : 0;
  if (!err) rightless = st.st_uid != geteuid() || (st.st_mode & 077) != 0;
  close(file);
  unlinkat(fd, probe.c_str(), 0);
  if (!err) note_disk_rights(fd, rightless);
  return err;
}

bool disk_without_rights(int fd) {
  if (injected_failure("CreateDirectoryW.rightless_disk")) return true;
  switch (type_of_disk(fd)) {
    case TypeSays::kRights:
      return false;
    case TypeSays::kNoRights:
      return true;
    case TypeSays::kAsk:
      break;
  }
  const MountKey key = mount_of(fd);
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  const auto it = m.rightless.find(key);
  return it != m.rightless.end() && it->second;
}

void note_made_at(const ItemPlace& place, bool made) {
  if (!others_may_rename_in(place.dir()) || disk_without_rights(place.dir())) return;
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto [it, added] = m.places.try_emplace(place.path(), made);
  if (!added) it->second = it->second || made;
}

void forget_made_at(const std::string& path) {
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.places.erase(path);
}

bool reached_as_made(const ItemPlace& place) {
  const std::string& path = place.path();
  const size_t item_slash = path.rfind('/');
  // The deepest noted place at or above the item's folder: whether one is,
  // and whether the folder was made there.
  std::string noted;
  bool below = false, made = false;
  {
    MadeFolders& m = made_folders();
    std::lock_guard<std::mutex> lock(m.mutex);
    for (size_t slash = item_slash; slash != std::string::npos && slash > 0 && !below;
         slash = path.rfind('/', slash - 1)) {
      const auto it = m.places.find(path.substr(0, slash));
      if (it != m.places.end()) {
        below = true;
        made = it->second;
        noted = it->first;
      }
    }
  }
  if (!below) return true;
  // From the item's folder up to the noted place, each folder as the system
  // holds it now (its ".."), never as its name is read again.
  const long levels =
      std::count(path.begin() + static_cast<long>(noted.size()), path.begin() + static_cast<long>(item_slash), '/');
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> walking(m.walk);
  int fd = place.dir(), opened = -1;
  bool takes = false;
  for (long level = 0;; ++level) {
    struct stat st;
    if (fstat(fd, &st) != 0) break;
    if (made_here(fd, st)) {
      takes = true;
      break;
    }
    if (level == levels) {
      // The noted place itself: one taken while this process made its folder
      // there may be another run's; one put there after is never taken.
      takes = !made && own_and_open_to_all(fd, m.stayed_private);
      break;
    }
    if (!own_and_open_to_all(fd, m.stayed_private)) break;
    const int up = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened >= 0) close(opened);
    opened = fd = up;
    if (fd < 0) break;
  }
  if (opened >= 0) close(opened);
  return takes;
}

}  // namespace win32
