// The recycle bin as the desktop trash: the item is renamed into
// "files/<name>" beside "info/<name>.trashinfo" (its percent-encoded original
// path and the deletion date). The home trash serves items on its own file
// system, "$topdir/.Trash-$uid" the others; the emulated world has its own
// trash folder. Items are only ever renamed, never copied, so a failure leaves
// them where they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "file_internal.h"
#include "shellapi.h"
#include "win32_testing.h"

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
  const std::string world = win32test::world_folder();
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

// Reserves a free name with its info file (created exclusively), then renames
// the item; answers 0 or an errno.
int trash_one(const std::string& item) {
  struct stat st;
  if (lstat(item.c_str(), &st) != 0) return errno;
  if (!deletable_now(st)) return EBUSY;
  const std::string trash = trash_for(item, st.st_dev);
  if (trash.empty()) return EXDEV;
  const size_t slash = item.find_last_of('/');
  const std::string name = item.substr(slash + 1);
  const std::string info = "[Trash Info]\nPath=" + percent_encoded(item) + "\nDeletionDate=" + deletion_date() + "\n";
  for (int n = 1; n < 10000; ++n) {
    const std::string chosen = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info_path = trash + "/info/" + chosen + ".trashinfo";
    int fd = open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    bool written = write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    written = (close(fd) == 0) && written;
    const std::string target = trash + "/files/" + chosen;
    struct stat taken;
    if (written && lstat(target.c_str(), &taken) == 0) {
      unlink(info_path.c_str());
      continue;
    }
    if (!written) {
      unlink(info_path.c_str());
      return EIO;
    }
    exit_point(StepKind::kTrash);
    if (rename(item.c_str(), target.c_str()) != 0) {
      int err = errno;
      unlink(info_path.c_str());
      return err;
    }
    return 0;
  }
  return EEXIST;
}

}  // namespace
}  // namespace win32

using namespace win32;

extern "C" int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op || !op->pFrom) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  if (injected_failure("SHFileOperationW")) return static_cast<int>(GetLastError());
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
