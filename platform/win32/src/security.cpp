// File access lists over POSIX modes. A descriptor holds the file's mode as
// its list; grants to everyone become read and execute bits for user, group
// and others, execute only on folders and on files that are programs or
// libraries (a text granted execute stays a text to Linux users). Rights are
// only added, and write is never given to others: a shared folder must not
// become writable by every account.
//
// Rights are set on what the name holds when it is opened, never by a path
// a link could redirect: the item is reached as confined_path.h has it, its
// own name opened with O_NOFOLLOW (a link there is refused, whoever planted
// it), and the mode changed on that descriptor. A regular file with more
// than one name is left alone: a hard link of another user's file planted
// under an installed name would otherwise give their file our rights (where
// fs.protected_hardlinks is off). The installer grants rights to the files
// it wrote before they take their names (its temporary file, a single
// name), and to the folders it made.
//
// Only what the user owns gets rights, root included: in a folder others
// may write, another user can rename any folder of that folder (theirs, or
// a private one of root's) to the name of one the install is making, at
// any moment between its making and its grant. So an item of another user
// is refused (as the system refuses it to everyone but root), and a folder
// gets rights only where it is one this process made, known by how it was
// made rather than by its name: CreateDirectoryW makes it inside a private
// workshop no other user can write into, notes the folder it opened there
// (by its file handle, so that a later folder given its number is not taken
// for it), and only then renames it to its name, never over anything
// (file_ops.cpp). Any other folder at the name, whoever put it there and
// whenever, keeps its mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "aclapi.h"
#include "confined_path.h"
#include "file_internal.h"

// Descriptors and lists alike: what LocalFree releases.
struct _ACL {
  mode_t add = 0;  // bits to add for everyone
};

namespace win32 {
namespace {

// S-1-1-0: revision 1, one sub-authority, authority 1, sub-authority 0.
constexpr unsigned char kWorldSid[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};

mode_t bits_for(DWORD mask) {
  mode_t bits = 0;
  if (mask & (GENERIC_READ | GENERIC_ALL)) bits |= 0444;
  if (mask & (GENERIC_EXECUTE | GENERIC_ALL)) bits |= 0111;
  return bits;
}

// Whether a regular file is something to run or load: an ELF object, a
// script with its interpreter line, or a Windows program or library.
bool is_program(int item) {
  // The descriptor may be for the path only: read through its own entry.
  const int fd = open(fd_path(item).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char head[4] = {};
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
  return n >= 2 && ((head[0] == '#' && head[1] == '!') || (head[0] == 'M' && head[1] == 'Z'));
}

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

struct MadeFolders {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, MadeRecord> made;
  // Where they were made, by name (as ItemPlace names a path): true, or
  // false where the name was taken while one was being made.
  std::map<std::string, bool> places;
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

void note_made_at(const std::string& path, bool made) {
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto [it, added] = m.places.try_emplace(path, made);
  if (!added) it->second = it->second || made;
}

void forget_made_at(const std::string& path) {
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.places.erase(path);
}

bool reached_as_made(const ItemPlace& place) {
  const std::string& path = place.path();
  // The deepest such place above the item: whether one is, and was made.
  bool below = false, made = false;
  {
    MadeFolders& m = made_folders();
    std::lock_guard<std::mutex> lock(m.mutex);
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0 && !below;
         slash = path.rfind('/', slash - 1)) {
      const auto it = m.places.find(path.substr(0, slash));
      if (it != m.places.end()) {
        below = true;
        made = it->second;
      }
    }
  }
  if (!below) return true;
  struct stat st;
  if (fstat(place.dir(), &st) != 0) return false;
  if (made_here(place.dir(), st)) return true;
  return !made && st.st_uid == geteuid() && (st.st_mode & 0005) == 0005;
}

void forget_made_folder(const struct stat& st) {
  MadeFolders& m = made_folders();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto it = m.made.find({st.st_dev, st.st_ino});
  if (it == m.made.end()) return;
  drop(it->second);
  m.made.erase(it);
}

}  // namespace win32

using namespace win32;

extern "C" {

DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID* owner,
                                   PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (injected_failure("GetNamedSecurityInfoW")) return GetLastError();
  if (!name || type != SE_FILE_OBJECT || !(info & DACL_SECURITY_INFORMATION) || !dacl || !descriptor)
    return ERROR_INVALID_PARAMETER;
  ItemPlace place;
  struct stat st;
  int err = place.reach(host_path_of(name));
  if (!err) err = place.status(st, false);
  if (err) {
    set_error_at(err, place);
    return GetLastError();
  }
  auto* list = new _ACL{};
  if (owner) *owner = nullptr;
  if (group) *group = nullptr;
  if (sacl) *sacl = nullptr;
  *dacl = list;
  *descriptor = list;
  return ERROR_SUCCESS;
}

BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID, PSID sid, DWORD* size) {
  if (injected_failure("CreateWellKnownSid")) return FALSE;
  if (type != WinWorldSid || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!sid || *size < sizeof kWorldSid) {
    *size = sizeof kWorldSid;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(sid, kWorldSid, sizeof kWorldSid);
  *size = sizeof kWorldSid;
  return TRUE;
}

DWORD WINAPI SetEntriesInAclA(ULONG count, PEXPLICIT_ACCESS_A entries, PACL old_acl, PACL* new_acl) {
  if (injected_failure("SetEntriesInAclA")) return GetLastError();
  if (!new_acl || (count && !entries)) return ERROR_INVALID_PARAMETER;
  auto* list = new _ACL{};
  if (old_acl) *list = *old_acl;
  for (ULONG i = 0; i < count; ++i) {
    const EXPLICIT_ACCESS_A& e = entries[i];
    const bool world = e.Trustee.TrusteeForm == TRUSTEE_IS_SID && e.Trustee.ptstrName &&
                       std::memcmp(e.Trustee.ptstrName, kWorldSid, sizeof kWorldSid) == 0;
    if (e.grfAccessMode == GRANT_ACCESS || e.grfAccessMode == SET_ACCESS) {
      if (world) list->add |= bits_for(e.grfAccessPermissions);
    }
  }
  *new_acl = list;
  return ERROR_SUCCESS;
}

DWORD WINAPI SetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID, PSID, PACL dacl,
                                   PACL) {
  if (injected_failure("SetNamedSecurityInfoW")) return GetLastError();
  if (!name || type != SE_FILE_OBJECT || !(info & DACL_SECURITY_INFORMATION) || !dacl) return ERROR_INVALID_PARAMETER;
  ItemPlace place;
  int err = place.reach(host_path_of(name));
  const int fd = err ? -1 : place.open(O_PATH | O_NOFOLLOW);
  if (!err && fd < 0) err = errno;
  struct stat st;
  if (!err && fstat(fd, &st) != 0) err = errno;
  if (!err && S_ISLNK(st.st_mode)) err = ELOOP;
  if (!err && st.st_uid != geteuid()) err = EPERM;
  if (!err && S_ISREG(st.st_mode) && st.st_nlink > 1) err = EPERM;
  if (!err && (!S_ISDIR(st.st_mode) || made_here(fd, st))) {
    mode_t add = dacl->add;
    if ((add & 0111) && S_ISREG(st.st_mode) && !is_program(fd)) add &= ~static_cast<mode_t>(0111);
    const mode_t wanted = (st.st_mode & 07777) | add;
    if (wanted != (st.st_mode & 07777)) err = set_mode_of(fd, wanted);
  }
  if (fd >= 0) close(fd);
  if (err == ELOOP) {
    // A link's rights are its target's: not ours to change through it.
    SetLastError(ERROR_STOPPED_ON_SYMLINK);
    return GetLastError();
  }
  if (err) {
    set_error_at(err, place);
    return GetLastError();
  }
  return ERROR_SUCCESS;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  delete static_cast<_ACL*>(memory);
  return nullptr;
}

}  // extern "C"
