#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "file_internal.h"
#include "home_folders.h"
#include "stand_in.h"

namespace win32 {
namespace registry {

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool less_names(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(fold(a[i]));
    const unsigned char y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Names and data in the hive file: bytes outside the printable range and the
// file's own punctuation are written as %XX.
std::string escape(std::string_view text, bool name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    const bool special = b < 0x20 || b > 0x7E || c == '%' ||
                         (name && (c == '\\' || c == '[' || c == ']' || c == '=' || c == ':'));
    if (special) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The exact inverse of escape: false for text that escape cannot have written
// (a byte outside the printable range, a '%' without two hex digits, or, in a
// name, the file's punctuation).
bool unescape(std::string_view text, bool name, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) return false;
    if (name && (c == '\\' || c == '[' || c == ']' || c == '=' || c == ':')) return false;
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 2 >= text.size() || hex_digit(text[i + 1]) < 0 || hex_digit(text[i + 2]) < 0) return false;
    out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
    i += 2;
  }
  return true;
}

void serialize_key(const Key& key, const std::string& path, std::string& out) {
  out += '[';
  out += path;
  out += "]\n";
  for (const Value& value : key.values) {
    out += escape(value.name, true);
    out += '=';
    out += std::to_string(value.type);
    out += ':';
    out += escape(value.data, false);
    out += '\n';
  }
  for (const auto& sub : key.subkeys) {
    serialize_key(*sub, path.empty() ? escape(sub->name, true) : path + "\\" + escape(sub->name, true), out);
  }
}

const char kHeader[] = "VELBRIN REGISTRY HIVE 1";

// A fresh hive: the keys every hive of its kind has on Windows.
std::unique_ptr<Key> default_root(Hive hive) {
  auto root = std::make_unique<Key>();
  add_default_keys(*root, hive);
  return root;
}

// What the hive file looked like when it was last read or written here.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtime_ns = 0;

  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const struct stat& st) {
  Stamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

struct HiveCache {
  bool valid = false;
  std::string folder;  // the world may change between tests of one process
  Stamp stamp;
  std::unique_ptr<Key> root;
};

struct Store {
  std::mutex mutex;
  HiveCache caches[kHiveCount];
};

Store& store() {
  static Store* s = new Store;  // lives until exit, also for late calls
  return *s;
}

LONG read_file(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error_from_errno(errno);
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      close(fd);
      return error_from_errno(err);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return ERROR_SUCCESS;
}

LONG write_file_atomically(const std::string& path, const std::string& text) {
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return error_from_errno(errno);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int err = put < 0 ? errno : ENOSPC;
      close(fd);
      unlink(temp.c_str());
      return error_from_errno(err);
    }
    done += static_cast<size_t>(put);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    return error_from_errno(err);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    return error_from_errno(err);
  }
  return ERROR_SUCCESS;
}

// Holds the hive's lock file locked for the length of one transaction.
class HiveLock {
 public:
  HiveLock(const std::string& path, bool exclusive) : _exclusive(exclusive) {
    _fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) {
      _error = error_from_errno(errno);
      return;
    }
    _error = take(exclusive ? LOCK_EX : LOCK_SH);
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  ~HiveLock() {
    if (_fd >= 0) close(_fd);
  }
  LONG error() const { return _error; }
  bool exclusive() const { return _exclusive; }
  // The change is not atomic (the shared lock is dropped first): what was
  // read under the shared lock must be read again.
  LONG make_exclusive() {
    const LONG result = take(LOCK_EX);
    if (result == ERROR_SUCCESS) _exclusive = true;
    return result;
  }

 private:
  LONG take(int operation) {
    while (flock(_fd, operation) != 0) {
      if (errno != EINTR) return error_from_errno(errno);
    }
    return ERROR_SUCCESS;
  }

  int _fd = -1;
  LONG _error = ERROR_SUCCESS;
  bool _exclusive = false;
};

}  // namespace

bool equal_names(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

Key* Key::find_subkey(std::string_view sub) {
  for (auto& key : subkeys) {
    if (equal_names(key->name, sub)) return key.get();
  }
  return nullptr;
}

Key& Key::add_subkey(std::string_view sub) {
  auto key = std::make_unique<Key>();
  key->name = std::string(sub);
  auto pos = subkeys.begin();
  while (pos != subkeys.end() && less_names((*pos)->name, sub)) ++pos;
  return **subkeys.insert(pos, std::move(key));
}

bool Key::remove_subkey(std::string_view sub) {
  for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
    if (equal_names((*it)->name, sub)) {
      subkeys.erase(it);
      return true;
    }
  }
  return false;
}

Value* Key::find_value(std::string_view value_name) {
  for (Value& value : values) {
    if (equal_names(value.name, value_name)) return &value;
  }
  return nullptr;
}

bool Key::remove_value(std::string_view value_name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (equal_names(it->name, value_name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

void Key::set_value(std::string_view value_name, DWORD type, std::string data) {
  Value* value = find_value(value_name);
  if (value == nullptr) {
    values.push_back(Value{std::string(value_name), type, std::move(data)});
  } else {
    value->type = type;
    value->data = std::move(data);
  }
}

const char* hive_name(Hive hive) {
  switch (hive) {
    case kClassesRoot: return "HKEY_CLASSES_ROOT";
    case kCurrentUser: return "HKEY_CURRENT_USER";
    case kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case kUsers: return "HKEY_USERS";
    default: return "HKEY_UNKNOWN";
  }
}

std::string folder() {
  std::string world = win32::world_folder();
  if (!world.empty()) return world + "/registry";
  const std::string data = xdg_base_folder("XDG_DATA_HOME", ".local/share");
  return data.empty() ? std::string() : data + "/velbrin/registry";
}

std::string serialize(const Key& root) {
  std::string out = kHeader;
  out += '\n';
  serialize_key(root, std::string(), out);
  return out;
}

namespace {

// A key line "[A\B\C]": the key it names, made when missing; null for a line
// that cannot name a key.
Key* parse_key_line(std::string_view line, Key& root) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return nullptr;
  line = line.substr(1, line.size() - 2);
  Key* current = &root;
  size_t depth = 0;
  std::string name;
  while (!line.empty()) {
    const size_t sep = line.find('\\');
    if (!unescape(line.substr(0, sep), true, name)) return nullptr;
    if (name.empty() || name.size() > kMaxKeyName || ++depth > kMaxDepth) return nullptr;
    line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
    if (sep != std::string_view::npos && line.empty()) return nullptr;  // "[A\]"
    Key* sub = current->find_subkey(name);
    current = sub != nullptr ? sub : &current->add_subkey(name);
  }
  return current;
}

// A value line "name=type:data" into `key`; false when it cannot be read.
bool parse_value_line(std::string_view line, Key& key) {
  const size_t equal = line.find('=');
  if (equal == std::string_view::npos) return false;
  const size_t colon = line.find(':', equal);
  if (colon == std::string_view::npos || colon == equal + 1 || colon - equal > 11) return false;
  uint64_t type = 0;
  for (char c : line.substr(equal + 1, colon - equal - 1)) {
    if (c < '0' || c > '9') return false;
    type = type * 10 + static_cast<uint64_t>(c - '0');
  }
  if (type > 0xFFFFFFFFu) return false;
  std::string name;
  std::string data;
  if (!unescape(line.substr(0, equal), true, name) || name.size() > kMaxValueName) return false;
  if (!unescape(line.substr(colon + 1), false, data)) return false;
  key.set_value(name, static_cast<DWORD>(type), std::move(data));
  return true;
}

}  // namespace

void add_default_keys(Key& root, Hive hive) {
  const char* name = nullptr;
  if (hive == kCurrentUser) name = "Software";
  if (hive == kLocalMachine) name = "SOFTWARE";
  if (name != nullptr && root.find_subkey(name) == nullptr) root.add_subkey(name);
}

Parsed parse(std::string_view text, Hive hive) {
  Parsed parsed;
  parsed.root = std::make_unique<Key>();
  Key& root = *parsed.root;
  size_t pos = 0;
  bool header = true;
  Key* current = &root;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header) {
      header = false;
      if (line == kHeader) continue;
      // Not a hive this store wrote: nothing in it is trusted.
      parsed.root = std::make_unique<Key>();
      parsed.damaged = true;
      break;
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      // The values after a key line that cannot be read belong to no key known.
      current = parse_key_line(line, root);
      if (current == nullptr) parsed.damaged = true;
      continue;
    }
    if (current == nullptr || !parse_value_line(line, *current)) parsed.damaged = true;
  }
  add_default_keys(*parsed.root, hive);
  return parsed;
}

namespace {

// Renames a damaged hive file to "<file>.damaged-<local time>" (with a number
// after it when that name is taken), so that nothing is written over it.
LONG keep_aside(const std::string& path, std::string& aside) {
  const time_t now = time(nullptr);
  struct tm local;
  char when[32] = "";
  if (localtime_r(&now, &local) != nullptr) strftime(when, sizeof(when), "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".damaged-" + when;
  for (int n = 1; n < 1000; ++n) {
    aside = n == 1 ? base : base + "-" + std::to_string(n);
    struct stat st;
    if (lstat(aside.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return error_from_errno(errno);
    if (rename(path.c_str(), aside.c_str()) != 0) return error_from_errno(errno);
    return ERROR_SUCCESS;
  }
  return ERROR_ALREADY_EXISTS;
}

// One transaction under the store's mutex; what should be reported on the
// debugger output goes to `report`, said once the mutex is released.
LONG transact_locked(Hive hive, bool write, const std::function<LONG(Key& root, bool& changed)>& body,
                     std::string& report) {
  HiveCache& cache = store().caches[hive];
  const std::string dir = folder();
  if (dir.empty()) return ERROR_PATH_NOT_FOUND;
  if (cache.folder != dir) {
    cache = HiveCache();
    cache.folder = dir;
  }
  if (!make_plain_folders(dir)) return error_from_errno(errno);
  LONG result = ERROR_SUCCESS;
  const std::string base = dir + "/" + hive_name(hive);
  HiveLock lock(base + ".lock", write);
  if (lock.error() != ERROR_SUCCESS) return lock.error();

  const std::string path = base + ".hive";
  struct stat st;
  for (;;) {
    Stamp now;
    if (stat(path.c_str(), &st) == 0) {
      now = stamp_of(st);
    } else if (errno != ENOENT) {
      return error_from_errno(errno);
    }
    if (cache.valid && cache.stamp == now) break;
    if (!now.exists) {
      cache.root = default_root(hive);
      cache.stamp = now;
      cache.valid = true;
      break;
    }
    std::string text;
    result = read_file(path, text);
    if (result != ERROR_SUCCESS) return result;
    Parsed parsed = parse(text, hive);
    cache.root = std::move(parsed.root);
    if (!parsed.damaged) {
      cache.stamp = now;
      cache.valid = true;
      break;
    }
    // A damaged file is set aside and replaced by what could be read: only
    // under the exclusive lock, and from the file as it is once that is held.
    cache.valid = false;
    if (!lock.exclusive()) {
      result = lock.make_exclusive();
      if (result != ERROR_SUCCESS) return result;
      continue;
    }
    std::string aside;
    result = keep_aside(path, aside);
    if (result != ERROR_SUCCESS) {
      report = std::string("registry: ") + path + " is damaged and cannot be set aside (error " +
               std::to_string(result) + "); it is read as far as it can be and not written\n";
      if (write) return result;  // read again next time
      break;
    }
    report = std::string("registry: ") + path + " was damaged; kept as " + aside +
             ", the hive goes on with what could be read\n";
    result = write_file_atomically(path, serialize(*cache.root));
    // Without a file the tree in memory is the hive until the next write.
    cache.stamp = result == ERROR_SUCCESS && stat(path.c_str(), &st) == 0 ? stamp_of(st) : Stamp();
    cache.valid = true;
    break;
  }

  bool changed = false;
  result = body(*cache.root, changed);
  if (!write || result != ERROR_SUCCESS || !changed) return result;
  result = write_file_atomically(path, serialize(*cache.root));
  if (result == ERROR_SUCCESS && stat(path.c_str(), &st) == 0) {
    cache.stamp = stamp_of(st);
  } else {
    // The tree in memory no longer matches the file: read it again next time.
    cache.valid = false;
  }
  return result;
}

}  // namespace

LONG transact(Hive hive, bool write, const std::function<LONG(Key& root, bool& changed)>& body) {
  std::string report;
  LONG result;
  {
    std::lock_guard<std::mutex> guard(store().mutex);
    result = transact_locked(hive, write, body, report);
  }
  if (!report.empty()) OutputDebugStringA(report.c_str());
  return result;
}

}  // namespace registry
}  // namespace win32
