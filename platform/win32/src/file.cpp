// Open files: CreateFileW and the operations on file handles.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "confined_path.h"
#include "file_internal.h"

namespace win32 {
namespace {

// FILETIME values count 100-nanosecond ticks, so one second is ten million ticks.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsTo1970 = 11644473600;
// Extended attribute that keeps a creation time set through SetFileTime.
constexpr const char* kCreationAttribute = "user.velbrin.creation";

using ItemKey = std::pair<dev_t, ino_t>;
// Device and inode together name one item, whatever path or link reached it.
ItemKey key_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

struct OpenUse {
  // What the handle does with the item.
  ShareUse access;
  // What the handle lets other handles do with the item.
  ShareUse share;
};

// Every handle's use of every item, for the sharing rules; and the creation
// times set on items whose file system keeps no extended attributes.
struct ItemTable {
  std::mutex mutex;
  // Holds pointers to the use field inside each live FileObject; each FileObject removes its own
  // pointer in its destructor.
  std::map<ItemKey, std::vector<const OpenUse*>> uses;
  std::map<ItemKey, int64_t> creation;
};

ItemTable& items() {
  // Never destroyed, so handles closed during static teardown can still unregister.
  static ItemTable* t = new ItemTable;
  return *t;
}

// Symmetric test: either side's access must be allowed by the other side's sharing. For example, a
// handle that reads and shares read only conflicts with a later handle that writes, because
// writing is not shared.
bool conflicts(const OpenUse& a, const OpenUse& b) {
  return (a.access.read && !b.share.read) || (a.access.write && !b.share.write) ||
         (a.access.remove && !b.share.remove) || (b.access.read && !a.share.read) ||
         (b.access.write && !a.share.write) || (b.access.remove && !a.share.remove);
}

class FileObject final : public KernelObject {
 public:
  FileObject(int fd, std::string host, const struct stat& st, OpenUse use, bool delete_on_close)
      : fd(fd), host(std::move(host)), directory(S_ISDIR(st.st_mode)), key(key_of(st)), use(use),
        delete_on_close(delete_on_close) {}

  // Unregisters before deleting and closing, so a new open of the same item is never refused by a
  // handle that is going away.
  ~FileObject() override {
    {
      auto& t = items();
      std::lock_guard<std::mutex> lock(t.mutex);
      auto it = t.uses.find(key);
      if (it != t.uses.end()) {
        std::erase(it->second, &use);
        if (it->second.empty()) t.uses.erase(it);
      }
    }
    // Deletes by path; the descriptor is closed after that.
    if (delete_on_close) (directory ? rmdir : unlink)(host.c_str());
    ::close(fd);
  }

  // Registers this handle's use of its item unless it conflicts with another.
  bool register_use() {
    auto& t = items();
    std::lock_guard<std::mutex> lock(t.mutex);
    // operator[] may create an empty list even when registration is refused; the destructor erases
    // a list once it is empty.
    auto& list = t.uses[key];
    for (const OpenUse* other : list)
      if (conflicts(*other, use)) return false;
    list.push_back(&use);
    return true;
  }

  // Such handles were opened with O_PATH, so reads, writes and seeks are refused on them.
  bool is_path_only() const { return !use.access.read && !use.access.write; }
  // A path naming the open item, also for descriptors opened for the path only.
  std::string fd_path() const { return win32::fd_path(fd); }

  const int fd;
  const std::string host;
  const bool directory;
  const ItemKey key;
  const OpenUse use;
  const bool delete_on_close;
};

using OpenFile = HandleRef<FileObject>;

ShareUse access_use(DWORD access) {
  ShareUse use;
  // GENERIC_ALL counts as every kind of use.
  use.read = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
  use.write = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
  use.remove = (access & (DELETE | GENERIC_ALL)) != 0;
  return use;
}

ShareUse share_use(DWORD share) {
  return ShareUse{(share & FILE_SHARE_READ) != 0, (share & FILE_SHARE_WRITE) != 0, (share & FILE_SHARE_DELETE) != 0};
}

bool stat_of(const FileObject& f, struct stat& st) {
  if (fstat(f.fd, &st) == 0) return true;
  set_error_from_errno(errno);
  return false;
}

// The file object of the descriptor `fd` (its own now) opened at `host`,
// with its use of the item registered; null with the last error set.
FileObject* opened_file(int fd, const std::string& host, const OpenUse& use, bool delete_on_close) {
  struct stat st;
  // The descriptor is owned from here on, so it is closed on every failure path.
  if (fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    set_error_from_errno(err);
    return nullptr;
  }
  auto* file = new FileObject(fd, host, st, use, delete_on_close);
  // A sharing conflict drops the new object instead of handing it out as a handle.
  if (!file->register_use()) {
    file->drop_ref();
    SetLastError(ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  return file;
}

// Checks the arguments, then how the name is reached, then what exists there against the
// disposition, and only then opens and registers. Every failure returns INVALID_HANDLE_VALUE with
// the last error set.
HANDLE create_file(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (!name || !name[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Accepts only the five Windows dispositions, CREATE_NEW through TRUNCATE_EXISTING.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string host = host_path_of(name);
  OpenUse use{access_use(access), share_use(share)};
  const bool wants_data_write = use.access.write;
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;

  // A submenu's folder this process made (shell_menu_entry.cpp) is looked
  // at through the menu's own folder; nothing is opened in it.
  if (const int fd = open_submenu_folder(host); fd >= 0) {
    // A submenu folder is opened only as a directory: backup semantics are required, and creating,
    // truncating or writing data is refused.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW || truncates || wants_data_write) {
      ::close(fd);
      SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    FileObject* file = opened_file(fd, host, use, false);
    return file ? register_handle(file) : INVALID_HANDLE_VALUE;
  }

  // Below a chosen folder no link is followed, the name's own included.
  ItemPlace place;
  if (const int err = place.reach(host)) {
    set_error_at(err, place);
    return INVALID_HANDLE_VALUE;
  }
  struct stat before;
  // Status of the name itself, without following a final link; 0 when it exists, else an errno
  // value.
  const int missing = place.status(before, true);
  const bool existed = missing == 0;
  // There a link is opened as itself only when asked so; else the open
  // stops at it rather than follow it.
  if (existed && place.confined() && S_ISLNK(before.st_mode) && !(flags & FILE_FLAG_OPEN_REPARSE_POINT)) {
    SetLastError(ERROR_STOPPED_ON_SYMLINK);
    return INVALID_HANDLE_VALUE;
  }
  if (existed) {
    if (S_ISDIR(before.st_mode)) {
      if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW || truncates || wants_data_write) {
        SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
    } else {
      if (disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      // Read-only mode bits refuse writing and truncation before anything is opened.
      if ((wants_data_write || truncates) && is_read_only_mode(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
    }
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    // A missing name is mapped by missing_error, which gets the host path to pick its answer.
    SetLastError(missing == ENOENT ? missing_error(host) : error_from_errno(missing));
    return INVALID_HANDLE_VALUE;
  }

  int oflags = O_CLOEXEC;
  if (existed && S_ISDIR(before.st_mode)) {
    // A directory opened with no read access gets an O_PATH descriptor.
    oflags |= O_DIRECTORY | (use.access.read ? O_RDONLY : O_PATH);
  } else if (use.access.read && use.access.write) {
    oflags |= O_RDWR;
  } else if (use.access.write) {
    oflags |= O_WRONLY;
  } else if (use.access.read || !existed) {
    oflags |= O_RDONLY;
  } else {
    oflags |= O_PATH;
  }
  // O_EXCL makes the open fail if another process creates the name between the status check and
  // the open.
  if (!existed) oflags |= O_CREAT | O_EXCL;
  // A handle that may append but not write data puts every write at the
  // file's end, as Windows does.
  if ((access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) oflags |= O_APPEND;
  // A new file that must not exist yet is private until its owner shares it,
  // and never follows a link planted under its name.
  if (disposition == CREATE_NEW) oflags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  // A read-only attribute gives 0444, CREATE_NEW gives 0600 and anything else 0666; the process
  // umask still applies to these bits.
  const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : disposition == CREATE_NEW ? 0600 : 0666;
  int fd = place.open(oflags, mode);
  if (fd < 0) {
    set_error_at(errno, place);
    return INVALID_HANDLE_VALUE;
  }
  FileObject* file = opened_file(fd, host, use, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0);
  if (!file) return INVALID_HANDLE_VALUE;
  // Truncation comes after the sharing check, so an open refused by another handle never destroys
  // the file's data.
  if (existed && truncates && ftruncate(fd, 0) != 0) {
    int err = errno;
    file->drop_ref();
    set_error_from_errno(err);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A new item may reuse the device and inode of a deleted one, so any creation time kept in the
  // table for that pair is dropped.
  if (!existed && fstat(fd, &st) == 0) forget_creation_ticks(st);
  // ERROR_ALREADY_EXISTS comes with success, as Windows reports it for CREATE_ALWAYS and
  // OPEN_ALWAYS on an existing file.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return register_handle(file);
}

// The base is found first and the target is then set absolutely, so a move before the start is
// refused and the file offset stays where it was. With base 10 and distance -20, the call gives
// ERROR_NEGATIVE_SEEK.
bool move_pointer(FileObject& f, int64_t distance, DWORD method, int64_t& position) {
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0 || f.is_path_only()) {
    SetLastError(f.is_path_only() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t base = whence == SEEK_SET ? 0 : lseek(f.fd, 0, whence);
  if (base < 0) {
    set_error_from_errno(errno);
    return false;
  }
  if (distance < 0 && -distance > base) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  off_t result = lseek(f.fd, base + distance, SEEK_SET);
  if (result < 0) {
    set_error_from_errno(errno);
    return false;
  }
  position = result;
  return true;
}

}  // namespace

// Example: tv_sec 0 and tv_nsec 0 give 11644473600 × 10000000 = 116444736000000000 ticks.
int64_t ticks_from_timespec(const struct timespec& ts) {
  return (static_cast<int64_t>(ts.tv_sec) + kSecondsTo1970) * kTicksPerSecond + ts.tv_nsec / 100;
}

struct timespec timespec_from_ticks(int64_t ticks) {
  struct timespec ts;
  int64_t seconds = ticks / kTicksPerSecond;
  ts.tv_sec = static_cast<time_t>(seconds - kSecondsTo1970);
  // The ticks left within the second, times 100, are nanoseconds.
  ts.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
  return ts;
}

// Tries, in order, the extended attribute, then the table, then the file system's birth time, and
// finally the last write time.
int64_t creation_ticks(const std::string& host, const struct stat& st) {
  int64_t ticks = 0;
  if (getxattr(host.c_str(), kCreationAttribute, &ticks, sizeof ticks) == sizeof ticks) return ticks;
  {
    auto& t = items();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.creation.find(key_of(st));
    if (it != t.creation.end()) return it->second;
  }
  struct statx sx;
  if (statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec ts{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return ticks_from_timespec(ts);
  }
  return ticks_from_timespec(st.st_mtim);
}

bool set_creation_ticks(const std::string& host, const struct stat& st, int64_t ticks) {
  if (setxattr(host.c_str(), kCreationAttribute, &ticks, sizeof ticks, 0) == 0) return true;
  // Only file systems that refuse user attributes fall back to the table; any other error is
  // reported.
  if (errno != ENOTSUP && errno != EPERM) return false;
  auto& t = items();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.creation[key_of(st)] = ticks;
  return true;
}

void forget_creation_ticks(const struct stat& st) {
  auto& t = items();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.creation.erase(key_of(st));
}

// Deletable unless some open handle uses the item without sharing delete.
bool deletable_now(const struct stat& st) {
  auto& t = items();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.uses.find(key_of(st));
  if (it == t.uses.end()) return true;
  for (const OpenUse* use : it->second)
    if ((use->access.read || use->access.write || use->access.remove) && !use->share.remove) return false;
  return true;
}

}  // namespace win32

using namespace win32;

extern "C" {

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                          DWORD flags, HANDLE) {
  if (injected_failure("CreateFileW")) return INVALID_HANDLE_VALUE;
  return create_file(name, access, share, disposition, flags);
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read_count, LPOVERLAPPED overlapped) {
  // Zeroed first, so callers see 0 on every early failure.
  if (read_count) *read_count = 0;
  if (injected_failure("ReadFile")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  if (overlapped || (!buffer && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (f->directory) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (!f->use.access.read) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  // Loops over short reads until the count is filled or end of file; EINTR retries. On an error,
  // the bytes already read are reported.
  while (done < count) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (read_count) *read_count = done;
      set_error_from_errno(errno);
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read_count) *read_count = done;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  if (injected_failure("WriteFile")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  // An append (the program's log opens its file to append only) is no step:
  // how many log lines a run writes varies with timing, and what the steps
  // number is the program's file work.
  if (steps_watched() && (fcntl(f->fd, F_GETFL) & O_APPEND) == 0) {
    // Computed once, on the first watched write.
    static const std::string temp = temp_folder_host() + "/";
    exit_point(f->host.rfind(temp, 0) == 0 ? StepKind::kFill : StepKind::kWrite);
  }
  if (overlapped || (!buffer && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (f->directory || !f->use.access.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  while (done < count) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress is reported as a full disk, which keeps the loop from
    // spinning.
    if (n <= 0) {
      if (written) *written = done;
      set_error_from_errno(n < 0 ? errno : ENOSPC);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE handle) {
  if (injected_failure("FlushFileBuffers")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  if (!f->use.access.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fsync(f->fd) != 0) {
    set_error_from_errno(errno);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, PLONG distance_high, DWORD method) {
  if (injected_failure("SetFilePointer")) return INVALID_SET_FILE_POINTER;
  OpenFile f(handle);
  if (!f) return INVALID_SET_FILE_POINTER;
  // The high word supplies the upper 32 bits: distance_high 1 with distance 0 moves by 4294967296.
  int64_t move = distance_high
                     ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                                            static_cast<uint32_t>(distance))
                     : static_cast<int64_t>(distance);
  int64_t position;
  if (!move_pointer(*f.get(), move, method, position)) return INVALID_SET_FILE_POINTER;
  if (distance_high) {
    *distance_high = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  } else if (position > 0xFFFFFFFFll) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(ERROR_SUCCESS);  // a low half of 0xFFFFFFFF is then a position
  return static_cast<DWORD>(static_cast<uint64_t>(position));
}

BOOL WINAPI SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER new_position, DWORD method) {
  if (injected_failure("SetFilePointerEx")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  int64_t position;
  if (!move_pointer(*f.get(), distance.QuadPart, method, position)) return FALSE;
  if (new_position) new_position->QuadPart = position;
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE handle) {
  if (injected_failure("SetEndOfFile")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  if (f->directory || !f->use.access.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t position = lseek(f->fd, 0, SEEK_CUR);
  // A file too large for the file system reports ENOSPC, which maps to ERROR_DISK_FULL.
  if (position < 0 || ftruncate(f->fd, position) != 0) {
    set_error_from_errno(errno == EFBIG ? ENOSPC : errno);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
  if (injected_failure("GetFileSizeEx")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  struct stat st;
  if (!size || !stat_of(*f.get(), st)) return FALSE;
  // Directories report size 0.
  size->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD size_high) {
  if (injected_failure("GetFileSize")) return INVALID_FILE_SIZE;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  // The high half is written even when the call reports no error at all.
  if (size_high) *size_high = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  SetLastError(ERROR_SUCCESS);  // a low half of 0xFFFFFFFF is then a size
  return static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart));
}

BOOL WINAPI GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info) {
  if (injected_failure("GetFileInformationByHandle")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  struct stat st;
  if (!info || !stat_of(*f.get(), st)) return FALSE;
  struct stat link;
  // lstat on the stored path tells whether that path names a link; the other fields come from the
  // open descriptor.
  bool is_link = lstat(f->host.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  std::memset(info, 0, sizeof *info);
  info->dwFileAttributes = attributes_of(f->host, st, is_link);
  // Uses a path derived from the descriptor, so the answer follows the open item even if its
  // original path now names something else.
  set_filetime(&info->ftCreationTime, creation_ticks(f->fd_path(), st));
  set_filetime(&info->ftLastAccessTime, ticks_from_timespec(st.st_atim));
  set_filetime(&info->ftLastWriteTime, ticks_from_timespec(st.st_mtim));
  info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  // The inode serves as the file index, split into two 32-bit halves.
  info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
  info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

BOOL WINAPI GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  if (injected_failure("GetFileTime")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  struct stat st;
  if (!stat_of(*f.get(), st)) return FALSE;
  if (creation) set_filetime(creation, creation_ticks(f->fd_path(), st));
  if (access) set_filetime(access, ticks_from_timespec(st.st_atim));
  if (write) set_filetime(write, ticks_from_timespec(st.st_mtim));
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME* access, const FILETIME* write) {
  if (injected_failure("SetFileTime")) return FALSE;
  OpenFile f(handle);
  if (!f) return FALSE;
  // Changing times needs the right to write attributes, which comes with the
  // right to write data.
  if (!f->use.access.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A zero time leaves that time as it is; 0xFFFFFFFF:FFFFFFFF too.
  auto given = [](const FILETIME* t) {
    if (!t) return false;
    int64_t ticks = ticks_of_filetime(*t);
    return ticks != 0 && ticks != -1;
  };
  // Every given time is validated before any is applied, so a bad creation time leaves the access
  // and write times untouched.
  for (const FILETIME* t : {creation, access, write})
    if (given(t) && ticks_of_filetime(*t) < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  struct stat st;
  if (!stat_of(*f.get(), st)) return FALSE;
  if (given(access) || given(write)) {
    struct timespec times[2];
    // UTIME_OMIT leaves the time that was not given as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (given(access)) times[0] = timespec_from_ticks(ticks_of_filetime(*access));
    if (given(write)) times[1] = timespec_from_ticks(ticks_of_filetime(*write));
    if (futimens(f->fd, times) != 0) {
      set_error_from_errno(errno);
      return FALSE;
    }
  }
  // Set through the descriptor's path, with the stat taken before any change, so the table falls
  // back to this item's device and inode.
  if (given(creation) && !set_creation_ticks(f->fd_path(), st, ticks_of_filetime(*creation))) {
    set_error_from_errno(errno);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
