// Chosen folders and the walk below them (see confined_path.h).
//
// The chosen folder is opened when it is chosen (O_PATH, links followed:
// the user named it so) and that descriptor is kept: a link in the typed
// path swapped afterwards does not move the install. The folder it holds,
// as the system resolved it, is registered beside its name: a path spelled
// either way is walked from it. A folder that does not exist yet when
// chosen is opened by its path at each walk instead.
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

#include <climits>
#include <cerrno>
#include <mutex>
#include <vector>

#include "file_internal.h"
#include "resolved_path.h"
#include "shlobj.h"
#include "stand_in.h"
#include "win32/chosen_folder.h"

namespace win32 {
namespace {

// A chosen folder in the forms the install acts on: its path as Windows
// names it (`.`, `..` and doubled separators resolved by name), and the
// folder its descriptor holds as the system resolved it, links and all.
struct Chosen {
  std::string key;
  std::string host;                  // named form, as a path
  std::vector<std::string> parts;    // named form
  std::vector<std::string> resolved; // the descriptor's folder
  bool has_resolved = false;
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

// The names of a path, ".." taken back by name as Windows takes it (never
// above the root) and "." and empty names dropped: as
// nuv::util::FileOp::plain_path reads the system's form of a path.
std::vector<std::string> parts_of(const std::string& host) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '/') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += host[i];
    }
  }
  return parts;
}

std::string path_of(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// Whether `prefix` names a folder that holds `parts` (strictly below it).
bool starts_with(const std::vector<std::string>& parts, const std::vector<std::string>& prefix) {
  if (prefix.size() >= parts.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (parts[i] != prefix[i]) return false;
  return true;
}

// The folder a descriptor holds, as the system names it now.
bool resolved_parts(int fd, std::vector<std::string>& out) {
  const std::string path = resolved_path_of(fd);
  if (path.empty()) return false;
  out = parts_of(path);
  return true;
}

// The installer's own places: the emulated world and the user's data and
// settings folders (menu files, log, registry). A chosen folder that holds
// one of them does not confine it: the user chose where the install's
// targets go, not how the system's own files are reached, and links there
// (a dotfile manager's `~/.config`) are the user's own. Nor are the
// folders on the way to them (`~/.local`): a folder made in one of them is
// made from the root, one folder after the other.
std::vector<std::vector<std::string>> own_places() {
  std::vector<std::vector<std::string>> places;
  const std::string world = world_folder();
  if (!world.empty()) places.push_back(parts_of(world));
  for (int csidl : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA}) {
    const std::string host = special_folder_host(csidl);
    if (!host.empty() && host[0] == '/') places.push_back(parts_of(host));
  }
  return places;
}

bool holds_or_is(const std::vector<std::string>& parts, const std::vector<std::string>& folder) {
  return parts == folder || starts_with(parts, folder);
}

// Where the walk to an item starts: a descriptor of the deepest chosen
// folder that holds it (-1 when none does, or when one of the installer's
// own places lies deeper on its way) and how many of its names that folder
// stands for; and whether the path must be checked for a chosen folder it
// reaches through another spelling (one was resolved, and nothing confines
// the path).
struct WalkRoot {
  int fd = -1;
  size_t depth = 0;
  bool check_spelling = false;
};

// The deepest chosen folder that holds `parts`, in its named or its
// resolved form, and that form's number of names in `depth`.
const Chosen* deepest_holding(const std::vector<Chosen>& folders, const std::vector<std::string>& parts,
                              size_t& depth) {
  const Chosen* deepest = nullptr;
  for (const Chosen& c : folders) {
    for (const std::vector<std::string>* form : {&c.parts, c.has_resolved ? &c.resolved : nullptr}) {
      if (form && starts_with(parts, *form) && (!deepest || form->size() > depth)) {
        deepest = &c;
        depth = form->size();
      }
    }
  }
  return deepest;
}

// Whether `parts` is one of the installer's own places deeper than a
// chosen folder of `depth` names, lies in one, or leads to one.
bool near_own_place(const std::vector<std::string>& parts, size_t depth) {
  for (const std::vector<std::string>& place : own_places())
    if (place.size() > depth && (holds_or_is(parts, place) || starts_with(place, parts))) return true;
  return false;
}

// Opens where the walk to `parts` starts: 0, or the errno of a chosen
// folder that cannot be opened.
int open_walk_root(const std::vector<std::string>& parts, WalkRoot& root) {
  ChosenTable& t = chosen();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const Chosen& c : t.folders) root.check_spelling = root.check_spelling || c.has_resolved;
  size_t depth = 0;
  const Chosen* deepest = deepest_holding(t.folders, parts, depth);
  if (!deepest) return 0;
  if (near_own_place(parts, depth)) {
    root.check_spelling = false;
    return 0;
  }
  root.fd = deepest->fd >= 0 ? fcntl(deepest->fd, F_DUPFD_CLOEXEC, 0)
                             : ::open(deepest->host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root.fd < 0) return errno;
  root.depth = depth;
  return 0;
}

// Walks from `base` (taken over) down the names of `parts` from `from` to
// the item's folder, each opened without following a link: 0 with that
// folder's descriptor in `folder`, or, nothing held, ELOOP for a link on
// the way, ENOTDIR for anything else that is no folder, or the errno of
// the open.
int walk_to_folder(int base, const std::vector<std::string>& parts, size_t from, int& folder) {
  for (size_t i = from; i + 1 < parts.size(); ++i) {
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
  folder = base;
  return 0;
}

// A path's folder and its last name as the system reads them: "." for the
// folder of a bare name, and "." for the name where none is left.
void split_leaf(const std::string& path, std::string& folder, std::string& leaf) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
  leaf = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (leaf.empty()) leaf = ".";
}

}  // namespace

void choose_folder(const std::string& key, const std::string& folder) {
  const std::string typed = folder.empty() ? std::string() : host_path_of_utf8(folder);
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
  if (typed.empty()) return;
  Chosen c;
  c.key = key;
  c.parts = parts_of(typed);
  c.host = path_of(c.parts);
  c.fd = ::open(c.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  c.has_resolved = c.fd >= 0 && resolved_parts(c.fd, c.resolved);
  t.folders.push_back(std::move(c));
}

std::string named_path(const std::string& host) {
  return !host.empty() && host[0] == '/' ? path_of(parts_of(host)) : host;
}

ItemPlace::~ItemPlace() {
  if (_dir >= 0) ::close(_dir);
}

int ItemPlace::reach(const std::string& host) {
  if (_dir >= 0) ::close(_dir);
  _dir = -1;
  _leaf.clear();
  _confined = false;
  // Named as Windows names it: a ".." never walks back through a link, and
  // a "." or a doubled separator names the folder before it, whose own
  // folder holds it ("dir/." is "dir" in "dir"'s folder, never "." in
  // "dir"). The item is known, and recycled, by that one name.
  _path = named_path(host);
  const std::vector<std::string> parts = parts_of(host);
  WalkRoot root;
  if (const int err = open_walk_root(parts, root)) return err;
  if (root.fd < 0) return reach_by_path(root.check_spelling);
  _confined = true;
  if (const int err = walk_to_folder(root.fd, parts, root.depth, _dir)) return err;
  _leaf = parts.back();
  return 0;
}

// Outside every chosen folder the item's folder is opened by its path,
// links and all, as Windows would open it.
int ItemPlace::reach_by_path(bool check_spelling) {
  std::string folder;
  split_leaf(_path, folder, _leaf);
  _dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (_dir < 0) return errno;
  return check_spelling ? refuse_other_spelling() : 0;
}

// A path that named no chosen folder but whose folder lies in one all the
// same (a link above it): it cannot be walked from the chosen folder in the
// form it was given, so nothing is done through it. The folder is known by
// the path the system tells for its descriptor, which names a bind mount's
// own place: a way in through one is not seen here.
int ItemPlace::refuse_other_spelling() {
  std::vector<std::string> real;
  if (!resolved_parts(_dir, real)) return 0;
  ChosenTable& t = chosen();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (const Chosen& c : t.folders) {
    if (c.has_resolved && holds_or_is(real, c.resolved)) {
      ::close(_dir);
      _dir = -1;
      _confined = true;
      return ELOOP;
    }
  }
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
  return chmod(fd_path(fd).c_str(), mode) == 0 ? 0 : errno;
}

}  // namespace win32
