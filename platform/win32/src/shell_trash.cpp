// The recycle bin as the desktop trash: the item is renamed into
// "files/<name>" beside "info/<name>.trashinfo" (its percent-encoded original
// path and the deletion date). The home trash serves items on its own file
// system, "$topdir/.Trash-$uid" the others; the emulated world has its own
// trash folder. Items sent to the trash are only ever renamed, never copied,
// so a failure leaves them where they were.
//
// A move with undo (FO_MOVE, FOF_ALLOWUNDO) onto an existing item sends the
// item it replaces to the trash in the same step. With FOF_MULTIDESTFILES the
// destination is the new file's name itself: whatever is there under that
// name (lstat, never followed) is what is replaced, be it a file, a link to
// anything, a dangling link or a folder; nothing is written through a link.
// The new file is first made whole and synced beside the target (a copy
// across file systems unnamed, file_stage.cpp); then the old item is kept in
// the trash, in the first of these ways the system allows:
//
//  1. A hard link of the old file (or link) into the trash, then one rename
//     puts the new file over the name. At every instant the name is the old
//     item or the new file, and the trash entry is the old item itself. A
//     process ended after the link leaves the old item in place and in the
//     trash; the next such move finds that entry (same path, same item) and
//     takes it again instead of adding a second one.
//  2. Where the link is refused (another user's file under
//     fs.protected_hardlinks, a file system without hard links or with too
//     many, the trash on another file system): a copy of the old file (a new
//     link with the same text for a link) is written and synced into the
//     trash, then the same one rename. The guarantee of 1 holds; the entry is
//     a copy, and an ended move's copy is taken again when its data is the
//     old file's.
//  3. A folder, any other kind of item, or an old file that can neither be
//     linked nor copied (unreadable, the disk full): the old item is renamed
//     into the trash and the new file renamed onto the name right after it.
//     Between those two renames the name is missing: a process ended there
//     leaves the old item whole in the trash and no file at the name, which
//     the next install simply moves to; a rename that fails puts the old
//     item back. Where the trash is on another file system than the item,
//     nothing has changed when the move fails.
//
// The order (new file whole and synced first, the old item kept second, the
// rename last) makes every failure before the rename leave both as they
// were, and the rename the only step that changes the name. An exchange of
// the two names (renameat2 with RENAME_EXCHANGE) would need the new file
// named beside the target and then the old one renamed away: two names to
// clean up after an end instead of none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include "file_internal.h"
#include "shellapi.h"

namespace win32 {
namespace {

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

// The mount point holding `path`: the highest folder on its device.
std::string top_dir_of(const std::string& path, dev_t device) {
  std::string top = path;
  while (top != "/") {
    std::string up = parent_of(top);
    struct stat st;
    if (stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

std::string home_trash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : "/tmp") + "/.local/share/Trash";
}

// The trash folder for an item on `device`: empty when none can serve it.
std::string trash_for(const std::string& item, dev_t device) {
  const std::string world = win32::world_folder();
  if (!world.empty()) {
    std::string trash = world + "/Trash";
    make_folders(trash + "/files");
    make_folders(trash + "/info");
    return trash;
  }
  std::string trash = home_trash();
  make_folders(trash + "/files");
  make_folders(trash + "/info");
  struct stat st;
  if (stat(trash.c_str(), &st) == 0 && st.st_dev == device) return trash;
  trash = top_dir_of(parent_of(item), device) + "/.Trash-" + std::to_string(getuid());
  if (!make_folders(trash + "/files") || !make_folders(trash + "/info")) return {};
  if (lstat(trash.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
  chmod(trash.c_str(), 0700);
  return trash;
}

std::string deletion_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A name in a trash folder with its info file.
struct TrashEntry {
  std::string file;         // "<trash>/files/<name>"
  std::string info;         // "<trash>/info/<name>.trashinfo"
  bool holds_item = false;  // the entry is already the item (an earlier move ended after its link)
};

bool same_bytes(const std::string& a, const std::string& b) {
  int fa = open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  int fb = fa < 0 ? -1 : open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  bool same = fa >= 0 && fb >= 0;
  std::vector<char> x(1 << 16), y(1 << 16);
  while (same) {
    const ssize_t n = read(fa, x.data(), x.size());
    const ssize_t m = n <= 0 ? n : read(fb, y.data(), static_cast<size_t>(n));
    if (n < 0 || m != n) same = false;
    if (!same || n == 0) break;
    same = std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) == 0;
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}

std::string link_text(const std::string& path) {
  std::string text(4096, '\0');
  const ssize_t n = readlink(path.c_str(), text.data(), text.size());
  return n < 0 ? std::string() : text.substr(0, static_cast<size_t>(n));
}

// Whether the trash's `kept` already keeps `item`: the item itself (a link
// of it), or a copy an ended replace made (same kind, same data or text).
bool keeps_item(const std::string& item, const struct stat& st, const std::string& kept, const struct stat& taken) {
  if (taken.st_dev == st.st_dev && taken.st_ino == st.st_ino) return true;
  if (S_ISREG(st.st_mode) && S_ISREG(taken.st_mode))
    return taken.st_size == st.st_size && same_bytes(item, kept);
  if (S_ISLNK(st.st_mode) && S_ISLNK(taken.st_mode)) {
    const std::string text = link_text(item);
    return !text.empty() && text == link_text(kept);
  }
  return false;
}

// Reserves a free name for `item` with its info file (created exclusively),
// or takes an entry an ended move left for the same path: its info file
// without a file, or with the item itself or its copy. 0 or an errno.
int reserve_entry(const std::string& item, const struct stat& st, TrashEntry& entry) {
  const std::string trash = trash_for(item, st.st_dev);
  if (trash.empty()) return EXDEV;
  const size_t slash = item.find_last_of('/');
  const std::string name = item.substr(slash + 1);
  const std::string path_line = "\nPath=" + percent_encoded(item) + "\n";
  const std::string info = "[Trash Info]" + path_line + "DeletionDate=" + deletion_date() + "\n";
  for (int n = 1; n < 10000; ++n) {
    const std::string chosen = n == 1 ? name : name + "." + std::to_string(n);
    entry.info = trash + "/info/" + chosen + ".trashinfo";
    entry.file = trash + "/files/" + chosen;
    struct stat taken;
    const bool file_taken = lstat(entry.file.c_str(), &taken) == 0;
    int fd = open(entry.info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return errno;
      if (read_all(entry.info).find(path_line) == std::string::npos) continue;
      if (!file_taken) return 0;
      if (keeps_item(item, st, entry.file, taken)) {
        entry.holds_item = true;
        return 0;
      }
      continue;
    }
    bool written = write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    written = (close(fd) == 0) && written;
    if (written && file_taken) {
      unlink(entry.info.c_str());
      continue;
    }
    if (!written) {
      unlink(entry.info.c_str());
      return EIO;
    }
    return 0;
  }
  return EEXIST;
}

void release_entry(const TrashEntry& entry) {
  unlink(entry.file.c_str());
  unlink(entry.info.c_str());
}

// Renames the item into the trash; answers 0 or an errno.
int trash_one(const std::string& item) {
  struct stat st;
  if (lstat(item.c_str(), &st) != 0) return errno;
  if (!deletable_now(st)) return EBUSY;
  TrashEntry entry;
  if (int err = reserve_entry(item, st, entry)) return err;
  exit_point(StepKind::kTrash);
  // An entry that already keeps the item (a link or copy of it) leaves only its name to go.
  if (entry.holds_item ? unlink(item.c_str()) != 0 : rename(item.c_str(), entry.file.c_str()) != 0) {
    const int err = errno;
    if (!entry.holds_item) unlink(entry.info.c_str());
    return err;
  }
  return 0;
}

// Whether a refused hard link is one the system may refuse for a file it
// still lets be renamed (see the file's comment, way 2).
bool link_refused(int err) {
  return err == EPERM || err == EACCES || err == EXDEV || err == EMLINK || err == ENOTSUP || err == EOPNOTSUPP ||
         err == ENOSYS;
}

// A copy of the old file or link at `to` as the trash entry `file`, synced;
// 0 or an errno, and nothing left on a failure.
int copy_into_trash(const std::string& to, const struct stat& old, const std::string& file) {
  if (S_ISLNK(old.st_mode)) {
    const std::string text = link_text(to);
    if (text.empty()) return EINVAL;
    return symlink(text.c_str(), file.c_str()) == 0 ? 0 : errno;
  }
  if (injected_failure("SHFileOperationW.copy")) return EACCES;
  if (int err = copy_file_contents(to, file, true)) return err;
  if (int err = sync_data_of(file)) {
    unlink(file.c_str());
    return err;
  }
  return 0;
}

// How the old item is kept while the new file takes its name.
enum class Kept { kAlready, kLinked, kCopied, kMovedAway };

// Puts `from` in the place of the existing item at `to`, which goes to the
// trash (see the file's comment); 0 or an errno, and on a failure both are
// as they were.
int replace_recycling(const std::string& from, const std::string& to, const struct stat& source,
                      const struct stat& old) {
  struct stat folder;
  if (stat(parent_of(to).c_str(), &folder) != 0) return errno;
  remove_stale_staged(to);
  bool across = forced_cross_device() || injected_failure("MoveFileExW.cross_device") || folder.st_dev != source.st_dev;
  StagedFile staged;
  if (across) {
    if (int err = stage_copy(from, to, staged)) return err;
  } else if (int err = sync_data_of(from)) {
    return err;
  }
  TrashEntry entry;
  if (int err = reserve_entry(to, old, entry)) {
    drop_staged(staged);
    return err;
  }
  Kept kept = Kept::kAlready;
  if (!entry.holds_item) {
    exit_point(StepKind::kTrash);
    kept = Kept::kMovedAway;
    if (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode)) {
      int err = injected_failure("SHFileOperationW.link") ? EPERM : 0;
      if (!err && link(to.c_str(), entry.file.c_str()) != 0) err = errno;
      if (!err) {
        kept = Kept::kLinked;
      } else if (link_refused(err) && copy_into_trash(to, old, entry.file) == 0) {
        kept = Kept::kCopied;
      }
    }
    int err = 0;
    if (kept == Kept::kMovedAway && rename(to.c_str(), entry.file.c_str()) != 0) err = errno;
    // The kept item is on the disk before the name stops being it.
    if (!err && (err = sync_folder_of(entry.file)) != 0 && kept == Kept::kMovedAway)
      rename(entry.file.c_str(), to.c_str());
    if (err) {
      if (kept == Kept::kMovedAway) {
        unlink(entry.info.c_str());
      } else {
        release_entry(entry);
      }
      drop_staged(staged);
      return err;
    }
  }
  exit_point(StepKind::kRename);
  int err = 0;
  if (!across && rename(from.c_str(), to.c_str()) != 0) {
    err = errno;
    if (err == EXDEV) {
      across = true;
      err = stage_copy(from, to, staged);
    }
  }
  if (across && !err) err = place_staged(staged, to);
  drop_staged(staged);
  if (err) {
    if (kept != Kept::kMovedAway) {
      release_entry(entry);
    } else if (rename(entry.file.c_str(), to.c_str()) == 0) {
      unlink(entry.info.c_str());
    }
    return err;
  }
  sync_folder_of(to);
  if (across && unlink(from.c_str()) != 0) return errno;
  return 0;
}

}  // namespace
}  // namespace win32

using namespace win32;

namespace {

// One item of a move: onto `pTo` itself, or into it as a folder unless
// FOF_MULTIDESTFILES names the new item itself.
DWORD move_one(LPCWSTR item, LPCWSTR destination, FILEOP_FLAGS flags) {
  const std::string from = host_path_of(item);
  std::string to = host_path_of(destination);
  while (to.size() > 1 && to.back() == '/') to.pop_back();
  struct stat source, old;
  if (lstat(from.c_str(), &source) != 0) {
    set_error_for(errno, from);
    return GetLastError();
  }
  if (!(flags & FOF_MULTIDESTFILES) && stat(to.c_str(), &old) == 0 && S_ISDIR(old.st_mode))
    to += from.substr(from.find_last_of('/'));
  const bool replaces = lstat(to.c_str(), &old) == 0;
  if (!replaces || !(flags & FOF_ALLOWUNDO) || (old.st_dev == source.st_dev && old.st_ino == source.st_ino)) {
    const std::u16string wide_to = utf8_to_utf16(to);
    if (!MoveFileExW(item, reinterpret_cast<LPCWSTR>(wide_to.c_str()),
                     MOVEFILE_COPY_ALLOWED | (replaces ? MOVEFILE_REPLACE_EXISTING : 0)))
      return GetLastError();
    return 0;
  }
  // Only a file is put in place; what it replaces may be anything.
  if (!S_ISREG(source.st_mode)) return ERROR_ACCESS_DENIED;
  if (!deletable_now(source) || !deletable_now(old)) return ERROR_SHARING_VIOLATION;
  if (int err = replace_recycling(from, to, source, old)) {
    set_error_for(err, to);
    return GetLastError();
  }
  return 0;
}

}  // namespace

extern "C" int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op || !op->pFrom) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  if (injected_failure("SHFileOperationW")) return static_cast<int>(GetLastError());
  if (op->wFunc == FO_MOVE) {
    // One item onto one destination; a list of either is not stood in.
    if (!op->pTo || !op->pTo[0] || op->pFrom[std::char_traits<char16_t>::length(op->pFrom) + 1]) {
      return ERROR_CALL_NOT_IMPLEMENTED;
    }
    const DWORD err = move_one(op->pFrom, op->pTo, op->fFlags);
    if (err) SetLastError(err);
    return static_cast<int>(err);
  }
  // Only recycling is stood in; a plain delete would lose what the user may want back.
  if (op->wFunc != FO_DELETE || !(op->fFlags & FOF_ALLOWUNDO)) return ERROR_CALL_NOT_IMPLEMENTED;
  for (LPCWSTR item = op->pFrom; item[0]; item += std::char_traits<char16_t>::length(item) + 1) {
    std::string host = host_path_of(item);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    int err = trash_one(host);
    if (err) {
      set_error_for(err, host);
      return static_cast<int>(GetLastError());
    }
  }
  return 0;
}
