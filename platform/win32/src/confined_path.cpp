// Chosen folders and the walk below them (see confined_path.h).
//
// The chosen folder is opened when it is chosen (O_PATH, links followed:
// the user named it so) and that descriptor is kept: a link in the typed
// path swapped afterwards does not move the install. A folder that does not
// exist yet when chosen is opened by its path at each walk instead.
//
// Why a walk per operation rather than checks before it: another user who
// may write below the chosen folder can swap any name for a link between a
// check and the step that acts on the path (rename loops, RENAME_EXCHANGE).
// Each folder opened with O_NOFOLLOW is the folder itself whatever is done
// to its name afterwards, and each step is relative to it: the worst a swap
// can do is make a step fail, or act on another item inside the chosen
// folder, never outside it.
#include "confined_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "file_internal.h"
#include "win32/chosen_folder.h"

namespace win32 {
namespace {

struct Chosen {
  std::string key;
  std::string host;
  std::vector<std::string> parts;
  int fd = -1;
};

struct ChosenTable {
  std::mutex mutex;
  std::vector<Chosen> folders;
};

ChosenTable& chosen() {
  static ChosenTable* t = new ChosenTable;
  return *t;
}

std::vector<std::string> parts_of(const std::string& host) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '/') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += host[i];
    }
  }
  return parts;
}

bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
  if (prefix.size() >= parts.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (parts[i] != prefix[i]) return false;
  return true;
}

}  // namespace

void choose_folder(const std::string& key, const std::string& folder) {
  const std::string host = folder.empty() ? std::string() : host_path_of_utf8(folder);
  ChosenTable& t = chosen();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (auto it = t.folders.begin(); it != t.folders.end();) {
    if (it->key == key) {
      if (it->fd >= 0) ::close(it->fd);
      it = t.folders.erase(it);
    } else {
      ++it;
    }
  }
  if (host.empty()) return;
  t.folders.push_back(Chosen{key, host, parts_of(host), ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)});
}

ItemPlace::~ItemPlace() {
  if (_dir >= 0) ::close(_dir);
}

int ItemPlace::reach(const std::string& host) {
  if (_dir >= 0) ::close(_dir);
  _dir = -1;
  _leaf.clear();
  _path = host;
  _confined = false;
  const std::vector<std::string> parts = parts_of(host);
  int base = -1;
  size_t start = 0;
  {
    ChosenTable& t = chosen();
    std::lock_guard<std::mutex> lock(t.mutex);
    const Chosen* deepest = nullptr;
    for (const Chosen& c : t.folders)
      if (starts_with(parts, c.parts) && (!deepest || c.parts.size() > deepest->parts.size())) deepest = &c;
    if (deepest) {
      base = deepest->fd >= 0 ? fcntl(deepest->fd, F_DUPFD_CLOEXEC, 0)
                              : ::open(deepest->host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (base < 0) return errno;
      start = deepest->parts.size();
      _confined = true;
    }
  }
  if (!_confined) {
    std::string trimmed = host;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    _leaf = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (_leaf.empty()) _leaf = ".";
    _dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return _dir < 0 ? errno : 0;
  }
  for (size_t i = start; i < parts.size(); ++i) {
    if (parts[i] == "..") {
      ::close(base);
      return EACCES;
    }
    if (i + 1 == parts.size()) break;
    const int next = openat(base, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      int err = errno;
      struct stat st;
      if ((err == ENOTDIR || err == ELOOP) && fstatat(base, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        err = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
      ::close(base);
      return err;
    }
    ::close(base);
    base = next;
  }
  _dir = base;
  _leaf = parts.back();
  return 0;
}

int ItemPlace::status(struct stat& st, bool follow) const {
  if (_dir < 0) return EBADF;
  return fstatat(_dir, _leaf.c_str(), &st, follow && !_confined ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int ItemPlace::open(int flags, mode_t mode) const {
  if (_dir < 0) {
    errno = EBADF;
    return -1;
  }
  return openat(_dir, _leaf.c_str(), flags | O_CLOEXEC | (_confined ? O_NOFOLLOW : 0), mode);
}

void set_error_at(int err, const ItemPlace& place) {
  if (err == ELOOP && place.confined()) {
    SetLastError(ERROR_STOPPED_ON_SYMLINK);
  } else {
    set_error_for(err, place.path());
  }
}

int set_mode_of(int fd, mode_t mode) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  if (fchmod(fd, mode) == 0) return 0;
  if (errno != EBADF) return errno;
  // Opened for its path only: the descriptor's own entry in /proc names
  // the very item it holds, whatever its name has become since.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return chmod(self.c_str(), mode) == 0 ? 0 : errno;
}

}  // namespace win32
