// Items by path: attributes, folders, deleting, moving, copying, listing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "confined_path.h"
#include "file_internal.h"
#include "win32/user_paths.h"

namespace win32 {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string parent_of(const std::string& host) {
  size_t end = host.size();
  while (end > 1 && host[end - 1] == '/') --end;
  size_t slash = host.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

std::string name_of(const std::string& host) {
  size_t end = host.size();
  while (end > 1 && host[end - 1] == '/') --end;
  size_t slash = host.rfind('/', end - 1);
  return host.substr(slash == std::string::npos ? 0 : slash + 1, end - (slash == std::string::npos ? 0 : slash + 1));
}

// Drive roots made so far (bit per letter), so the check runs once.
std::atomic<uint32_t> g_drives_made{0};

void ensure_drive_root(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (letter == 'Z' || letter < 'A' || letter > 'Y') return;
  uint32_t bit = 1u << (letter - 'A');
  if (g_drives_made.load(std::memory_order_acquire) & bit) return;
  make_plain_folders(to_host_path(std::string(1, letter) + ":\\"));
  g_drives_made.fetch_or(bit, std::memory_order_acq_rel);
}

struct FindObject final : KernelObject {
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

bool fill_find_data(const std::string& folder, const std::string& name, WIN32_FIND_DATAW& data) {
  std::u16string wide = utf8_to_utf16(name);
  if (wide.size() >= MAX_PATH) return false;
  std::string host = folder == "/" ? "/" + name : folder + "/" + name;
  struct stat link;
  if (lstat(host.c_str(), &link) != 0) return false;
  struct stat target = link;
  bool is_link = S_ISLNK(link.st_mode);
  if (is_link && stat(host.c_str(), &target) != 0) target = link;
  std::memset(&data, 0, sizeof data);
  data.dwFileAttributes = attributes_of(host, target, is_link);
  set_filetime(&data.ftCreationTime, creation_ticks(host, target));
  set_filetime(&data.ftLastAccessTime, ticks_from_timespec(target.st_atim));
  set_filetime(&data.ftLastWriteTime, ticks_from_timespec(target.st_mtim));
  uint64_t size = S_ISREG(target.st_mode) ? static_cast<uint64_t>(target.st_size) : 0;
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::copy(wide.begin(), wide.end(), data.cFileName);
  return true;
}

int fold(char16_t c) { return c < 128 ? std::tolower(c) : c; }

bool name_less(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Splits a Windows path into its root ("C:\", "\\server\share\") and its
// elements, resolving "." and ".." and answering whether it ended in a
// separator.
struct SplitPath {
  std::string root;
  std::vector<std::string> elements;
  bool trailing = false;
};

void add_elements(SplitPath& out, std::string_view rest) {
  std::string element;
  auto flush = [&]() {
    if (element == "..") {
      if (!out.elements.empty()) out.elements.pop_back();
    } else if (!element.empty() && element != ".") {
      out.elements.push_back(element);
    }
    element.clear();
  };
  for (char c : rest) {
    if (is_separator(c)) {
      flush();
    } else {
      element += c;
    }
  }
  flush();
  out.trailing = !rest.empty() && is_separator(rest.back());
}

std::string current_windows_directory() {
  std::string cwd;
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return "Z:\\";
    buffer.resize(buffer.size() * 2);
  }
  return to_windows_path(buffer.data());
}

// The absolute Windows form of a path; empty for an invalid one.
std::string full_path(std::string path) {
  if (path.rfind("\\\\?\\", 0) == 0) path.erase(0, 4);
  SplitPath split;
  const std::string cwd = current_windows_directory();
  const char cwd_drive = static_cast<char>(std::toupper(static_cast<unsigned char>(cwd[0])));
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    // \\server\share\rest
    size_t server_end = path.find_first_of("\\/", 2);
    size_t share_end = server_end == std::string::npos ? std::string::npos : path.find_first_of("\\/", server_end + 1);
    split.root = "\\\\" + path.substr(2, server_end - 2);
    if (server_end != std::string::npos) split.root += "\\" + path.substr(server_end + 1, share_end - server_end - 1);
    split.root += "\\";
    add_elements(split, share_end == std::string::npos ? std::string_view() : std::string_view(path).substr(share_end));
  } else if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    std::string_view rest = std::string_view(path).substr(2);
    split.root = std::string(1, drive) + ":\\";
    if (rest.empty() || !is_separator(rest[0])) {
      // Relative to the drive's current folder: only the current drive has one.
      std::string base = drive == cwd_drive ? cwd.substr(2) : std::string();
      add_elements(split, rest.empty() ? base : base + "\\" + std::string(rest));
    } else {
      add_elements(split, rest);
    }
  } else if (!path.empty() && is_separator(path[0])) {
    split.root = "Z:\\";  // a host path
    add_elements(split, path);
  } else {
    split.root = cwd.substr(0, 3);
    add_elements(split, cwd.substr(2) + "\\" + path);
  }
  std::string out = split.root;
  for (size_t i = 0; i < split.elements.size(); ++i) {
    if (i) out += '\\';
    out += split.elements[i];
  }
  if (split.trailing && !split.elements.empty()) out += '\\';
  // A host path that lies on a mapped drive is answered on that drive.
  if (out[0] == 'Z') {
    std::string mapped = to_windows_path(to_host_path(out));
    if (!mapped.empty() && mapped[0] != 'Z') out = mapped;
  }
  return out;
}

DWORD copy_out(const std::u16string& text, DWORD size, LPWSTR buffer) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

// Whether a rename that keeps what is at the name failed only because the
// file system has none (it renames by replacing alone).
bool renames_only_by_replacing(int err) { return err == EINVAL || err == ENOSYS; }

// A folder is made inside a workshop of its own beside its place: a
// private folder ".velbrin-folder-<random>" (0700, see make_own_folder).
// The workshops of earlier versions (".velbrin-folder-<pid>-<n>") read as
// workshops too.
constexpr std::string_view kWorkshopPrefix = ".velbrin-folder-";
// The folder being made, inside its workshop.
constexpr const char* kMadeInside = "made";
// Private names tried (workshops, locked files) before the work fails: each
// name is new, so only another user taking every one away (or a file system
// refusing them) uses them up.
constexpr int kPrivateNameAttempts = 32;

bool same_item(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the folder open as `fd` holds nothing: 0 or the errno of a look
// that could not be made (a listing needs a descriptor of its own).
int emptiness(int fd, bool& empty) {
  empty = false;
  const int listing = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listing < 0 ? nullptr : fdopendir(listing);
  if (!folder) {
    const int err = errno;
    if (listing >= 0) close(listing);
    return err;
  }
  empty = true;
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") empty = false;
  }
  const int err = errno;
  closedir(folder);
  return err;
}

// Whether `name` is `prefix` followed by a private name part (hexadecimal
// digits and dashes: a random part, or an earlier version's "<pid>-<n>").
bool has_private_part(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  for (const char c : name.substr(prefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  return true;
}

// The private folder a folder is made in: made beside its place, opened
// without following a link, and taken only where, once locked, it is the
// user's own, no wider than 0700, empty, and still at its name. Another
// user who may rename entries of the place's folder can put a folder at its
// name before it is opened; one that is not the user's own, or is open to
// others, or holds anything, is passed over as it is (and another name
// tried); one of the user's own, private and empty, can serve: the folder
// made passes through it and it is removed with the workshop, as that user
// could remove it too. The lock, held while the workshop is in use, tells
// other runs it is live (clear_ended_leftovers).
//
// A disk whose owners and modes come from the mount (FAT, exFAT, NTFS, a
// share without per-user rights) reads every folder as the mount says
// (0755 or 0777, the user's or root's), so no workshop there is ever
// private. Where the disk's type may be such, the disk is asked: a file
// made inside the workshop by this call (at the name the folder is made at
// later) reads another owner, or a mode it was not made with, only where
// the disk keeps neither; a file of another user's folder put at the name
// reads as the user's own with its mode on a disk that keeps rights. There
// the workshop is taken when it is empty, locked and still at its name:
// nothing on such a disk is private to anyone.
//
// A workshop this call made and does not take is removed at once where its
// name still holds it and it reads as made by this call (the user's own and
// private, or on a disk that answered it keeps no rights), also when a look
// at it could not be made, the failure then being that look's: then it goes
// also where it lies on a disk whose type may keep no rights (FAT, exFAT,
// FUSE, NTFS, SMB), whatever it reads. Only an empty one goes: anything in
// it stays, and so does it.
class Workshop {
 public:
  explicit Workshop(int dir) : _dir(dir) {}
  ~Workshop() {
    if (_fd < 0) return;
    // Only where the name still holds it, and only empty: whatever is left
    // inside stays for the next run to clear once this lock is gone.
    struct stat named;
    if (fstatat(_dir, _name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_item(named, _status))
      unlinkat(_dir, _name.c_str(), AT_REMOVEDIR);
    close(_fd);
  }
  Workshop(const Workshop&) = delete;
  Workshop& operator=(const Workshop&) = delete;

  // 0, an errno, or kEveryNameTaken.
  int open() {
    for (int attempt = 0; attempt < kPrivateNameAttempts; ++attempt) {
      const std::string name = std::string(kWorkshopPrefix) + random_name_part();
      if (injected_failure("CreateDirectoryW.workshop_taken")) {
        continue;
      } else if (mkdirat(_dir, name.c_str(), 0700) != 0) {
        if (errno == EEXIST) continue;
        return errno;
      }
      exit_point(StepKind::kWorkshop);
      const int fd = openat(_dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        // Something else is at the name: not this call's to remove.
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) continue;
        const int err = errno;
        unlinkat(_dir, name.c_str(), AT_REMOVEDIR);
        return err;
      }
      struct stat st;
      bool fits = false, mine = false;
      const int err = check(fd, name, st, fits, mine);
      if (!err && fits) {
        exit_point(StepKind::kTaken);
        _fd = fd;
        _name = name;
        _status = st;
        return 0;
      }
      // Where the disk keeps owners and modes, a folder of another user's,
      // or one open to others, is not what this call made: it stays as it
      // is. On a disk that keeps none, check() finds any folder there this
      // call's, and where the disk could not be asked, one on a disk whose
      // type may keep no rights is taken for this call's own: only the
      // disk's answer tells it from another's there, and the removal takes
      // it only empty.
      if ((mine || (err && disk_may_lack_rights(fd))) && still_named(_dir, name, fd))
        unlinkat(_dir, name.c_str(), AT_REMOVEDIR);
      close(fd);
      if (err) return err;
    }
    return kEveryNameTaken;
  }

  int fd() const { return _fd; }

 private:
  // Whether the folder open as `fd`, made at `name`, may serve (`fits`),
  // and whether it reads as this call made it (`mine`: the user's own and
  // private, or anything on a disk without per-user rights): 0 or the errno
  // of a look that could not be made.
  int check(int fd, const std::string& name, struct stat& st, bool& fits, bool& mine) {
    fits = mine = false;
    // A clearing run that holds the lock is removing it: another name.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int lock_err = locked || errno == EWOULDBLOCK ? 0 : errno;
    if (locked) exit_point(StepKind::kLocked);
    if (fstat(fd, &st) != 0) return lock_err ? lock_err : errno;
    if (injected_failure("CreateDirectoryW.workshop_foreign")) st.st_uid = geteuid() + 1;
    if (injected_failure("CreateDirectoryW.rightless_disk")) {
      st.st_uid = geteuid() + 1;
      st.st_mode |= 0755;
    }
    mine = st.st_uid == geteuid() && (st.st_mode & 077) == 0;
    if (lock_err) return lock_err;
    if (!mine && locked) {
      bool rightless = false;
      if (const int err = ask_disk_rights(fd, kMadeInside, rightless)) return err;
      mine = rightless;
    }
    if (!mine || !locked) return 0;
    bool empty = false;
    if (const int err = emptiness(fd, empty)) return err;
    fits = empty && still_named(_dir, name, fd);
    return 0;
  }

  const int _dir;
  int _fd = -1;
  std::string _name;
  struct stat _status {};
};

// Renames the folder made to `leaf` where the file system has no rename
// that keeps what is at a name: only to a name found free, and such a
// rename still never replaces a file or a folder holding anything (the
// system refuses it). What another user can put at the name in the instant
// between the look and the rename and lose is an empty folder.
int rename_where_free(int from_dir, const char* from, int dir, const std::string& leaf) {
  struct stat taken;
  if (fstatat(dir, leaf.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  if (renameat(from_dir, from, dir, leaf.c_str()) == 0) return 0;
  return errno == ENOTEMPTY || errno == ENOTDIR || errno == EISDIR ? EEXIST : errno;
}

}  // namespace

std::string random_name_part() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof bytes) {
    // No random source: the clock, the process and a count, which no other
    // process shares at once (the workshop's checks hold all the same).
    static std::atomic<uint64_t> count{0};
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t mix[2] = {static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec),
                             (static_cast<uint64_t>(getpid()) << 32) ^ count.fetch_add(1)};
    std::memcpy(bytes, mix, sizeof bytes);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string part;
  for (const unsigned char b : bytes) {
    part += kDigits[b >> 4];
    part += kDigits[b & 15];
  }
  return part;
}

// Everything is looked at by a descriptor and removed relative to the folder
// that holds it; between the last look and the removal another item can
// only come to the name through a user who may rename entries of the
// folder, and so could remove that item too.
void clear_ended_leftovers(int dir, LeftoverKind kind, const std::string& prefix, const char* inside) {
  const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listing < 0 ? nullptr : fdopendir(listing);
  if (!folder) {
    if (listing >= 0) close(listing);
    return;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = readdir(folder))
    if (has_private_part(entry->d_name, prefix)) candidates.emplace_back(entry->d_name);
  closedir(folder);
  const bool folders = kind == LeftoverKind::kFolder;
  for (const std::string& name : candidates) {
    struct stat named, held;
    if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        (injected_failure("CreateDirectoryW.leftover_foreign") ? geteuid() + 1 : named.st_uid) != geteuid() ||
        !(folders ? S_ISDIR(named.st_mode) : S_ISREG(named.st_mode)))
      continue;
    const int fd =
        openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folders ? O_DIRECTORY : 0));
    if (fd < 0) continue;
    if (fstat(fd, &held) == 0 && same_item(held, named) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      exit_point(StepKind::kLeftover);
      if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_item(named, held)) {
        if (!folders) {
          unlinkat(dir, name.c_str(), 0);
        } else {
          // A folder, or the file a run asking the disk about its rights
          // made there.
          if (inside && unlinkat(fd, inside, AT_REMOVEDIR) != 0 && errno == ENOTDIR) unlinkat(fd, inside, 0);
          unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        }
      }
    }
    close(fd);
  }
}

bool still_named(int dir, const std::string& name, int fd) {
  struct stat named, held;
  return fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &held) == 0 &&
         same_item(named, held);
}

int open_locked_file(int dir, const std::string& prefix, std::string& named) {
  for (int attempt = 0; attempt < kPrivateNameAttempts; ++attempt) {
    const std::string name = prefix + random_name_part();
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(dir, name, fd)) {
      named = name;
      return fd;
    }
    close(fd);
  }
  errno = kEveryNameTaken;
  return -1;
}

int name_locked_file(int fd, int dir, const std::string& prefix, std::string& named) {
  for (int attempt = 0; attempt < kPrivateNameAttempts; ++attempt) {
    const std::string name = prefix + random_name_part();
    const int err = link_unnamed(fd, dir, name);
    if (err == 0) {
      named = name;
      return 0;
    }
    if (err != EEXIST) return err;
  }
  return kEveryNameTaken;
}

// Makes the folder `leaf` in `dir` so that the folder noted as made is the
// one this call made, whatever another user renames in `dir` meanwhile: it
// is made inside a workshop (no other user can write into that, so none can
// put another folder where it is made or bring one in), opened there relative
// to the workshop and noted by that descriptor, and only then renamed to its
// name without replacing anything. 0 or an errno: EEXIST where anything took
// the name (that is no folder made here, and nothing is left of the one that
// was being made).
int make_own_folder(int dir, const std::string& leaf, bool* taken_meanwhile) {
  struct stat st;
  if (taken_meanwhile) *taken_meanwhile = false;
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  clear_ended_leftovers(dir, LeftoverKind::kFolder, std::string(kWorkshopPrefix), kMadeInside);
  Workshop shop(dir);
  if (const int err = shop.open()) return err;
  // Never writable by others, whatever the umask: others' hosts load what
  // the install puts below its folders.
  if (mkdirat(shop.fd(), kMadeInside, 0755) != 0) return errno;
  const int fd = openat(shop.fd(), kMadeInside, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int err = fd < 0 ? errno : fstat(fd, &st) != 0 ? errno : 0;
  if (!err) {
    exit_point(StepKind::kFolder);
    if (injected_failure("CreateDirectoryW.no_replace")) {
      err = EINVAL;
    } else if (renameat2(shop.fd(), kMadeInside, dir, leaf.c_str(), RENAME_NOREPLACE) != 0) {
      err = errno;
    }
    if (renames_only_by_replacing(err)) err = rename_where_free(shop.fd(), kMadeInside, dir, leaf);
  }
  if (err) {
    if (fd >= 0) close(fd);
    unlinkat(shop.fd(), kMadeInside, AT_REMOVEDIR);
    if (taken_meanwhile) *taken_meanwhile = err == EEXIST;
    return err;
  }
  note_made_folder(fd, st);
  return 0;
}

bool make_plain_folders(const std::string& host) {
  int err = 0;
  for (size_t i = 1; i <= host.size(); ++i) {
    if (i != host.size() && host[i] != '/') continue;
    err = mkdir(host.substr(0, i).c_str(), 0755) == 0 || errno == EEXIST ? 0 : errno;
  }
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = err ? err : ENOTDIR;
  return false;
}

int rename_item(int from_dir, const std::string& from, int to_dir, const std::string& to, bool replace) {
  if (!replace) {
    if (injected_failure("MoveFileExW.no_replace")) {
      errno = EINVAL;
    } else if (renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE) == 0) {
      return 0;
    }
    if (!renames_only_by_replacing(errno)) return errno;
  }
  return renameat(from_dir, from.c_str(), to_dir, to.c_str()) == 0 ? 0 : errno;
}

std::string host_path_of_utf8(std::string_view path) {
  if (path.rfind("\\\\?\\", 0) == 0) path.remove_prefix(4);
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    ensure_drive_root(path[0]);
  return to_host_path(path);
}

std::string host_path_of(LPCWSTR path) { return host_path_of_utf8(utf16_to_utf8(wide_view(path))); }

DWORD missing_error(const std::string& host) {
  struct stat st;
  return stat(parent_of(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                         : ERROR_PATH_NOT_FOUND;
}

void set_error_for(int err, const std::string& host) {
  SetLastError(err == ENOENT ? missing_error(host) : err == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(err));
}

DWORD attributes_of(const std::string& host, const struct stat& target, bool is_link) {
  DWORD attributes = 0;
  if (S_ISDIR(target.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (is_read_only_mode(target.st_mode)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (is_link) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  std::string name = name_of(host);
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(target.st_mode)) attributes |= FILE_ATTRIBUTE_ARCHIVE;
  return attributes;
}

DWORD attributes_of_path(const std::string& host) {
  struct stat link;
  if (lstat(host.c_str(), &link) != 0) {
    set_error_for(errno, host);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat target = link;
  bool is_link = S_ISLNK(link.st_mode);
  if (is_link && stat(host.c_str(), &target) != 0) target = link;
  return attributes_of(host, target, is_link);
}

int copy_file_contents(const std::string& from, const std::string& to, bool fail_if_exists) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  if (fstat(in, &st) != 0) {
    int err = errno;
    close(in);
    return err;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (fail_if_exists ? O_EXCL : 0), 0600);
  if (out < 0) {
    int err = errno;
    close(in);
    return err;
  }
  int err = 0;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    exit_point(StepKind::kCopyChunk);
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        err = w < 0 ? errno : ENOSPC;
        break;
      }
      done += w;
    }
    if (err) break;
  }
  if (!err) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    fchmod(out, st.st_mode & 07777);
    futimens(out, times);
  }
  if (close(out) != 0 && !err) err = errno;
  close(in);
  if (err) unlink(to.c_str());
  return err;
}

bool wildcard_match(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace win32

using namespace win32;

extern "C" {

DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  if (injected_failure("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  if (!name || !name[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string host = host_path_of(name);
  if (is_submenu_folder(host)) return FILE_ATTRIBUTE_DIRECTORY;
  return attributes_of_path(host);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  if (injected_failure("SetFileAttributesW")) return FALSE;
  if (!name || !name[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  ItemPlace place;
  int err = place.reach(host_path_of(name));
  const int fd = err ? -1 : place.open(O_PATH);
  if (!err && fd < 0) err = errno;
  struct stat st;
  if (!err && fstat(fd, &st) != 0) err = errno;
  if (!err && !S_ISDIR(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (mode != (st.st_mode & 07777)) err = set_mode_of(fd, mode);
  }
  if (fd >= 0) close(fd);
  if (err) {
    set_error_at(err, place);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  if (injected_failure("CreateDirectoryW")) return FALSE;
  if (!name || !name[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string host = host_path_of(name);
  ItemPlace place;
  int err = 0;
  // A submenu's folder is this process's alone (shell_menu_entry.cpp).
  if (is_in_programs_menu(host)) {
    if ((err = make_submenu_folder(host)) == EEXIST) {
      set_error_for(err, host);
      return FALSE;
    }
  } else if ((err = place.reach(host)) == 0) {
    if (!reached_as_made(place)) {
      SetLastError(ERROR_PATH_BUSY);
      return FALSE;
    }
    bool taken_meanwhile = false;
    err = make_own_folder(place.dir(), place.leaf(), &taken_meanwhile);
    if (!err || taken_meanwhile) note_made_at(place, !err);
  }
  if (err) {
    if (err == ENOENT || err == ENOTDIR) {
      SetLastError(ERROR_PATH_NOT_FOUND);
    } else {
      set_error_at(err, place);
    }
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
  if (injected_failure("RemoveDirectoryW")) return FALSE;
  if (!name || !name[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  ItemPlace place;
  struct stat link, target;
  int err = place.reach(host_path_of(name));
  if (!err) err = place.status(link, false);
  if (err) {
    set_error_at(err, place);
    return FALSE;
  }
  const bool is_link = S_ISLNK(link.st_mode);
  if (!(is_link ? fstatat(place.dir(), place.leaf().c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode)
                : S_ISDIR(link.st_mode))) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (!deletable_now(link)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  // A link to a folder goes alone; what it points to stays.
  if (unlinkat(place.dir(), place.leaf().c_str(), is_link ? 0 : AT_REMOVEDIR) != 0) {
    set_error_at(errno == EEXIST ? ENOTEMPTY : errno, place);
    return FALSE;
  }
  if (!is_link) {
    forget_made_folder(link);
    forget_made_at(place.path());
  }
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR name) {
  if (injected_failure("DeleteFileW")) return FALSE;
  if (!name || !name[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  ItemPlace place;
  struct stat st;
  int err = place.reach(host_path_of(name));
  if (!err) err = place.status(st, false);
  if (err) {
    set_error_at(err, place);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || is_read_only_mode(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!deletable_now(st)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlinkat(place.dir(), place.leaf().c_str(), 0) != 0) {
    set_error_at(errno, place);
    return FALSE;
  }
  if (st.st_nlink <= 1) forget_creation_ticks(st);
  return TRUE;
}

// Both names are reached as confined_path.h has it: below a chosen folder
// the move never leaves it, whatever is swapped meanwhile.
BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  if (injected_failure("MoveFileExW")) return FALSE;
  if (!existing || !existing[0] || !target || !target[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  ItemPlace from, to;
  struct stat source, old;
  int err = from.reach(host_path_of(existing));
  if (!err) err = from.status(source, false);
  if (err) {
    set_error_at(err, from);
    return FALSE;
  }
  if (!deletable_now(source)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if ((err = to.reach(host_path_of(target))) != 0) {
    set_error_at(err, to);
    return FALSE;
  }
  if (!reached_as_made(to)) {
    SetLastError(ERROR_PATH_BUSY);
    return FALSE;
  }
  const bool replaces = to.status(old, false) == 0;
  const bool same_item = replaces && old.st_dev == source.st_dev && old.st_ino == source.st_ino;
  if (replaces && !same_item) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    if (S_ISDIR(old.st_mode) || S_ISDIR(source.st_mode) || is_read_only_mode(old.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (!deletable_now(old)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  // Without the leave to replace, the move never replaces: an item put at
  // the name since the look above stays, and the move fails.
  const bool keeps = !(flags & MOVEFILE_REPLACE_EXISTING) && !same_item;
  // A file's move finds the copies an ended move staged beside its target,
  // whichever file system it comes from (see file_stage.cpp).
  if (S_ISREG(source.st_mode)) remove_stale_staged(to);
  // Known to be across file systems before trying: the rename is one step.
  struct stat folder;
  if (injected_failure("MoveFileExW.cross_device") || forced_cross_device() ||
      (fstat(to.dir(), &folder) == 0 && folder.st_dev != source.st_dev)) {
    err = EXDEV;
  } else if ((err = sync_data_of(from)) != 0) {
    // Not renamed: a name over data that may not be on the disk.
  } else {
    exit_point(StepKind::kRename);
    err = rename_item(from.dir(), from.leaf(), to.dir(), to.leaf(), !keeps);
  }
  if (err == EXDEV) {
    // Another file system: a file is copied and its source removed.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(source.st_mode)) {
      SetLastError(ERROR_NOT_SAME_DEVICE);
      return FALSE;
    }
    // Staged beside the target and renamed over it: the target is always
    // whole, the old file or the new one.
    StagedFile staged;
    err = stage_copy(from, to, staged);
    if (!err) {
      exit_point(StepKind::kRename);
      err = place_staged(staged, to, !keeps);
    }
    drop_staged(staged);
    if (!err && unlinkat(from.dir(), from.leaf().c_str(), 0) != 0) err = errno;
  }
  if (err) {
    set_error_at(err, err == ENOENT ? to : from);
    return FALSE;
  }
  // The new name itself is durable too; the move is done whatever this answers.
  sync_folder_of(to);
  if (replaces && !same_item && old.st_nlink <= 1) forget_creation_ticks(old);
  return TRUE;
}

BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL fail_if_exists) {
  if (injected_failure("CopyFileW")) return FALSE;
  if (!existing || !existing[0] || !target || !target[0]) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string from = host_path_of(existing), to = host_path_of(target);
  struct stat source, old;
  if (stat(from.c_str(), &source) != 0) {
    set_error_for(errno, from);
    return FALSE;
  }
  if (S_ISDIR(source.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (stat(to.c_str(), &old) == 0) {
    if (fail_if_exists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (old.st_dev == source.st_dev && old.st_ino == source.st_ino) {
      SetLastError(ERROR_SHARING_VIOLATION);  // a copy onto itself would empty it
      return FALSE;
    }
    if (S_ISDIR(old.st_mode) || is_read_only_mode(old.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (!deletable_now(old)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  int err = copy_file_contents(from, to, fail_if_exists);
  if (err) {
    set_error_for(err, err == ENOENT ? to : from);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (injected_failure("FindFirstFileW")) return INVALID_HANDLE_VALUE;
  if (!pattern || !pattern[0] || !data) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string text(wide_view(pattern));
  size_t cut = text.find_last_of(u"\\/");
  std::u16string folder_text = cut == std::u16string::npos ? u"." : text.substr(0, cut + 1);
  std::u16string wanted = cut == std::u16string::npos ? text : text.substr(cut + 1);
  if (folder_text.size() == 2 && folder_text[1] == u':') folder_text += u'\\';
  std::string folder = host_path_of(folder_text.c_str());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (wanted.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (wildcard_match(wanted, utf8_to_utf16(entry->d_name))) names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), name_less);
  auto* find = new FindObject;
  for (const std::string& name : names) {
    WIN32_FIND_DATAW entry;
    if (fill_find_data(folder, name, entry)) find->entries.push_back(entry);
  }
  if (find->entries.empty()) {
    find->drop_ref();
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[0];
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return register_handle(find);
}

BOOL WINAPI FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  if (injected_failure("FindNextFileW")) return FALSE;
  HandleRef<FindObject> find(handle);
  if (!find) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle) {
  if (injected_failure("FindClose")) return FALSE;
  if (!HandleRef<FindObject>(handle)) return FALSE;
  return close_handle(handle) ? TRUE : FALSE;
}

DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  if (injected_failure("GetFullPathNameW")) return 0;
  if (file_part) *file_part = nullptr;
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::u16string full = utf8_to_utf16(full_path(utf16_to_utf8(wide_view(name))));
  DWORD result = copy_out(full, size, buffer);
  if (result == full.size() && file_part && full.back() != u'\\') {
    size_t last = full.find_last_of(u'\\');
    if (last + 1 < full.size() && !(full.size() == 3 && full[1] == u':')) *file_part = buffer + last + 1;
  }
  return result;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  if (injected_failure("GetCurrentDirectoryW")) return 0;
  return copy_out(utf8_to_utf16(current_windows_directory()), size, buffer);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR name) {
  if (injected_failure("SetCurrentDirectoryW")) return FALSE;
  if (!name || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = host_path_of(name);
  if (chdir(host.c_str()) != 0) {
    set_error_for(errno, host);
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  if (injected_failure("GetTempPathW")) return 0;
  std::string path = to_windows_path(temp_folder_host());
  if (path.empty() || path.back() != '\\') path += '\\';
  return copy_out(utf8_to_utf16(path), size, buffer);
}

}  // extern "C"

namespace win32 {

std::string path_for_user(const std::string& path) {
  const bool drive_path = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                          (path.size() == 2 || path[2] == '\\' || path[2] == '/');
  if (!drive_path || !win32::world_folder().empty()) return path;
  return to_host_path(path);
}

std::string path_from_user(const std::string& text) {
  // "~/" is the user's home, as a shell reads it; expanded once, here.
  const std::string typed = expand_home(text);
  if (typed.empty() || typed[0] != '/') return typed;
  // A path the Windows form would turn into another stays as typed: no
  // system path, so nothing takes it for a folder.
  return fault_of_host_path(typed) == HostPathFault::kNone ? to_windows_path(typed) : typed;
}

}  // namespace win32
