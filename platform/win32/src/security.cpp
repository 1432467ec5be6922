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
// may write, another user can rename any folder of that folder to the name
// of one the install is making. So an item of another user is refused (as
// the system refuses it to everyone but root), and a folder gets rights
// only where it is one this process made (made_folders.cpp, which also
// keeps the rule for what goes below such a folder); any other folder at
// the name keeps its mode. On a disk without per-user rights (FAT, exFAT,
// NTFS or a share mounted without them: every item's owner and mode come
// from the mount) there is nothing to grant or to refuse: the item keeps
// what the mount gives it, and the grant succeeds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

}  // namespace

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
  if (!err && disk_without_rights(fd)) {
    close(fd);
    return ERROR_SUCCESS;
  }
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
