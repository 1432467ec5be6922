#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "stand_in.h"
#include "win32_testing.h"
#include "win32_testing_registry.h"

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

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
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

std::unique_ptr<Key> default_root(Hive hive) {
  auto root = std::make_unique<Key>();
  // Windows always has these; the plug-in opens its software key without
  // creating it.
  if (hive == kCurrentUser) root->add_subkey("Software");
  if (hive == kLocalMachine) root->add_subkey("SOFTWARE");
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

LONG make_folders(const std::string& path) {
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    partial = path.substr(0, next);
    if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return error_from_errno(errno);
    pos = next + 1;
  }
  return ERROR_SUCCESS;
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
  HiveLock(const std::string& path, bool exclusive) {
    _fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) {
      _error = error_from_errno(errno);
      return;
    }
    while (flock(_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) {
        _error = error_from_errno(errno);
        return;
      }
    }
  }
  HiveLock(const HiveLock&) = delete;
  HiveLock& operator=(const HiveLock&) = delete;
  ~HiveLock() {
    if (_fd >= 0) close(_fd);
  }
  LONG error() const { return _error; }

 private:
  int _fd = -1;
  LONG _error = ERROR_SUCCESS;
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
  std::string world = win32test::world_folder();
  if (!world.empty()) return world + "/registry";
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/velbrin/registry";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "/tmp") + "/.local/share/velbrin/registry";
}

std::string serialize(const Key& root) {
  std::string out = kHeader;
  out += '\n';
  serialize_key(root, std::string(), out);
  return out;
}

std::unique_ptr<Key> parse(std::string_view text, Hive hive) {
  if (text.substr(0, sizeof(kHeader) - 1) != kHeader) return default_root(hive);
  auto root = std::make_unique<Key>();
  Key* current = root.get();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line == kHeader) continue;
    if (line.front() == '[' && line.back() == ']') {
      line = line.substr(1, line.size() - 2);
      current = root.get();
      size_t depth = 0;
      while (current != nullptr && !line.empty()) {
        const size_t sep = line.find('\\');
        const std::string name = unescape(line.substr(0, sep));
        line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
        if (name.empty() || name.size() > kMaxKeyName || ++depth > kMaxDepth) {
          current = nullptr;  // a key that cannot exist: its values are skipped
          break;
        }
        Key* sub = current->find_subkey(name);
        current = sub != nullptr ? sub : &current->add_subkey(name);
      }
      continue;
    }
    const size_t equal = line.find('=');
    const size_t colon = equal == std::string_view::npos ? equal : line.find(':', equal);
    if (current == nullptr || colon == std::string_view::npos || colon == equal + 1 || colon - equal > 11) continue;
    DWORD type = 0;
    bool digits = true;
    for (char c : line.substr(equal + 1, colon - equal - 1)) {
      if (c < '0' || c > '9') digits = false;
      type = type * 10 + static_cast<DWORD>(c - '0');
    }
    if (!digits) continue;
    current->set_value(unescape(line.substr(0, equal)), type, unescape(line.substr(colon + 1)));
  }
  return root;
}

LONG transact(Hive hive, bool write, const std::function<LONG(Key& root, bool& changed)>& body) {
  Store& s = store();
  std::lock_guard<std::mutex> guard(s.mutex);
  HiveCache& cache = s.caches[hive];
  const std::string dir = folder();
  if (cache.folder != dir) {
    cache = HiveCache();
    cache.folder = dir;
  }
  LONG result = make_folders(dir);
  if (result != ERROR_SUCCESS) return result;
  const std::string base = dir + "/" + hive_name(hive);
  HiveLock lock(base + ".lock", write);
  if (lock.error() != ERROR_SUCCESS) return lock.error();

  const std::string path = base + ".hive";
  struct stat st;
  Stamp now;
  if (stat(path.c_str(), &st) == 0) {
    now = stamp_of(st);
  } else if (errno != ENOENT) {
    return error_from_errno(errno);
  }
  if (!cache.valid || !(cache.stamp == now)) {
    if (now.exists) {
      std::string text;
      result = read_file(path, text);
      if (result != ERROR_SUCCESS) return result;
      cache.root = parse(text, hive);
    } else {
      cache.root = default_root(hive);
    }
    cache.stamp = now;
    cache.valid = true;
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

}  // namespace registry
}  // namespace win32

namespace win32test {

std::string registry_folder() { return win32::registry::folder(); }

}  // namespace win32test
