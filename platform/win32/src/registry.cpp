// The registry functions over the file-backed hives of registry_store.
// A key handle names its key by hive and path; every call finds the key again
// in the hive as it is on disk, so a key deleted by someone else answers
// ERROR_KEY_DELETED.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "registry_store.h"
#include "stand_in.h"
#include "win32/seams.h"

namespace {

using win32::registry::Hive;
using win32::registry::Key;

// A handle's target: its hive, the key names from the hive root down in their stored spelling, and
// the rights granted at open. The HKEY handed out is this object's address.
struct OpenKey {
  Hive hive;
  std::vector<std::string> path;  // the names as stored
  REGSAM access;
};

// Holds every OpenKey made by register_key and not yet closed. resolve and RegCloseKey check a
// handle against this set before touching it, so an unknown or closed handle answers
// ERROR_INVALID_HANDLE instead of being dereferenced.
struct Handles {
  std::mutex mutex;
  std::unordered_set<OpenKey*> open;
};

Handles& handles() {
  static Handles* h = new Handles;  // lives until exit, also for late closes
  return *h;
}

// These bits choose a registry view rather than grant a right. effective_access strips them so
// they are never recorded as access.
constexpr REGSAM kViewFlags = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
constexpr REGSAM kMaximumAllowed = 0x02000000;

// Maps the four predefined roots to their hive. These handles are never in the open set, and
// closing them frees nothing.
bool predefined(HKEY key, Hive& hive) {
  if (key == HKEY_CLASSES_ROOT) {
    hive = win32::registry::kClassesRoot;
  } else if (key == HKEY_CURRENT_USER) {
    hive = win32::registry::kCurrentUser;
  } else if (key == HKEY_LOCAL_MACHINE) {
    hive = win32::registry::kLocalMachine;
  } else if (key == HKEY_USERS) {
    hive = win32::registry::kUsers;
  } else {
    return false;
  }
  return true;
}

// A copy of what the handle names; false for a handle that is not open.
bool resolve(HKEY key, OpenKey& out) {
  Hive hive;
  if (predefined(key, hive)) {
    // A predefined root stands for the hive's root key, with an empty path and full access.
    out = OpenKey{hive, {}, KEY_ALL_ACCESS};
    return true;
  }
  auto& h = handles();
  std::lock_guard<std::mutex> lock(h.mutex);
  // The address is dereferenced only after the set confirms it is live. The copy is taken under
  // the mutex, so a concurrent RegCloseKey cannot delete the object while it is being read.
  auto* open_key = reinterpret_cast<OpenKey*>(key);
  if (h.open.count(open_key) == 0) return false;
  out = *open_key;
  return true;
}

HKEY register_key(OpenKey key) {
  // The object is owned by the open set from here until RegCloseKey erases and deletes it.
  auto* open_key = new OpenKey(std::move(key));
  auto& h = handles();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.open.insert(open_key);
  return reinterpret_cast<HKEY>(open_key);
}

// The parts of a subkey text: '\' separates, a trailing one is ignored.
LONG split_subkey(LPCSTR sub_key, std::vector<std::string>& parts) {
  parts.clear();
  // A null or empty subkey names the base key itself and leaves parts empty. Example: "A\B\" gives
  // {"A","B"}, while "A\\B" or a leading '\' gives ERROR_BAD_PATHNAME.
  if (sub_key == nullptr || sub_key[0] == '\0') return ERROR_SUCCESS;
  if (sub_key[0] == '\\') return ERROR_BAD_PATHNAME;
  std::string_view rest(sub_key);
  while (!rest.empty()) {
    const size_t sep = rest.find('\\');
    std::string_view part = rest.substr(0, sep);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > win32::registry::kMaxKeyName) return ERROR_INVALID_PARAMETER;
    parts.emplace_back(part);
    rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
  }
  return ERROR_SUCCESS;
}

// Follows the path one name at a time with find_subkey's case-folded match. It returns null at the
// first missing step, so a key removed from the file after its handle was opened is not found.
Key* walk(Key& root, const std::vector<std::string>& path) {
  Key* key = &root;
  for (const std::string& name : path) {
    key = key->find_subkey(name);
    if (key == nullptr) return nullptr;
  }
  return key;
}

// Example: KEY_READ | KEY_WOW64_64KEY becomes KEY_READ. A request carrying the kMaximumAllowed bit
// also gets KEY_ALL_ACCESS.
REGSAM effective_access(REGSAM wanted) {
  wanted &= ~kViewFlags;
  if (wanted & kMaximumAllowed) wanted |= KEY_ALL_ACCESS;
  return wanted;
}

// Runs `body` on the key the handle names.
LONG with_key(HKEY handle, bool write, REGSAM needed, const std::function<LONG(Key& key, bool& changed)>& body) {
  OpenKey target;
  if (!resolve(handle, target)) return ERROR_INVALID_HANDLE;
  // Rights are checked against what was recorded at open, before the hive is read. transact then
  // takes the hive shared or exclusive according to `write`.
  if ((target.access & needed) != needed) return ERROR_ACCESS_DENIED;
  return win32::registry::transact(target.hive, write, [&](Key& root, bool& changed) -> LONG {
    Key* key = walk(root, target.path);
    // The key existed when the handle was opened but is gone from the hive now, hence
    // ERROR_KEY_DELETED rather than not-found.
    if (key == nullptr) return ERROR_KEY_DELETED;
    return body(*key, changed);
  });
}

// Returns zero to go on. When win32::injected_failure reports a failure for this function name, it
// returns the thread's last error, or ERROR_ACCESS_DENIED if none is set.
LONG injected(const char* function) {
  if (!win32::injected_failure(function)) return ERROR_SUCCESS;
  const LONG error = static_cast<LONG>(GetLastError());
  return error != ERROR_SUCCESS ? error : ERROR_ACCESS_DENIED;
}

// Copies a name into a caller's buffer of *size characters; answers
// ERROR_MORE_DATA when the name and its terminator do not fit.
LONG copy_name(const std::string& name, LPSTR buffer, LPDWORD size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // Example: "Run" needs 4 characters with its terminator. With *size 3 the call answers
  // ERROR_MORE_DATA; with *size 4 the name is copied and *size becomes 3, the length without the
  // terminator.
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies value data into a caller's buffer; with no buffer, answers its size.
LONG copy_data(const win32::registry::Value& value, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (type != nullptr) *type = value.type;
  const DWORD needed = static_cast<DWORD>(value.data.size());
  // Example: with 10 bytes of data and *size 4, *size becomes 10 and ERROR_MORE_DATA is returned
  // with nothing copied. With data null and a size given, *size is set to 10 and the call
  // succeeds.
  if (data != nullptr && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data != nullptr) std::memcpy(data, value.data.data(), needed);
  if (size != nullptr) *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  if (LONG error = injected("RegOpenKeyExA")) return error;
  OpenKey base;
  if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG error = split_subkey(lpSubKey, parts)) return error;
  // The new handle starts from the base's path, and its rights come only from samDesired through
  // effective_access.
  OpenKey opened{base.hive, base.path, effective_access(samDesired)};
  const LONG result = win32::registry::transact(base.hive, false, [&](Key& root, bool&) -> LONG {
    Key* key = walk(root, base.path);
    if (key == nullptr) return ERROR_KEY_DELETED;
    for (const std::string& part : parts) {
      key = key->find_subkey(part);
      if (key == nullptr) return ERROR_FILE_NOT_FOUND;
      // The stored spelling is recorded, not the caller's. In HKEY_CURRENT_USER, opening
      // "software" records "Software".
      opened.path.push_back(key->name);
    }
    return ERROR_SUCCESS;
  });
  if (result == ERROR_SUCCESS) *phkResult = register_key(std::move(opened));
  return result;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD /*dwOptions*/,
                               REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  if (LONG error = injected("RegCreateKeyExA")) return error;
  OpenKey base;
  if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG error = split_subkey(lpSubKey, parts)) return error;
  // Counting the base path plus the new parts against kMaxDepth keeps every created key within the
  // depth parse_key_line accepts when the file is read back.
  if (base.path.size() + parts.size() > win32::registry::kMaxDepth) return ERROR_INVALID_PARAMETER;
  OpenKey opened{base.hive, base.path, effective_access(samDesired)};
  bool created = false;
  const LONG result = win32::registry::transact(base.hive, true, [&](Key& root, bool& changed) -> LONG {
    Key* key = walk(root, base.path);
    if (key == nullptr) return ERROR_KEY_DELETED;
    for (const std::string& part : parts) {
      Key* sub = key->find_subkey(part);
      if (sub == nullptr) {
        // Only adding a missing part needs KEY_CREATE_SUB_KEY on the base handle; passing through
        // existing parts does not.
        if ((base.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
        sub = &key->add_subkey(part);
        created = true;
      }
      key = sub;
      opened.path.push_back(key->name);
    }
    // Set only when some key was added, so opening an existing path writes nothing to the file.
    changed = created;
    return ERROR_SUCCESS;
  });
  if (result != ERROR_SUCCESS) return result;
  *phkResult = register_key(std::move(opened));
  if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  Hive hive;
  // Predefined roots are never registered, so closing one always succeeds.
  if (predefined(hKey, hive)) return ERROR_SUCCESS;
  auto* open_key = reinterpret_cast<OpenKey*>(hKey);
  {
    auto& h = handles();
    std::lock_guard<std::mutex> lock(h.mutex);
    // The handle is erased under the mutex before it is deleted. A second close of the same handle
    // finds nothing and answers ERROR_INVALID_HANDLE.
    if (h.open.erase(open_key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete open_key;
  if (LONG error = injected("RegCloseKey")) return error;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
  if (lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  if (LONG error = injected("RegQueryValueExA")) return error;
  // A null name addresses the key's unnamed value, which is stored under the empty name.
  const std::string name = lpValueName != nullptr ? lpValueName : "";
  return with_key(hKey, false, KEY_QUERY_VALUE, [&](Key& key, bool&) -> LONG {
    const win32::registry::Value* value = key.find_value(name);
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    return copy_data(*value, lpType, lpData, lpcbData);
  });
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  if (lpData == nullptr && cbData > 0) return ERROR_NOACCESS;
  if (LONG error = injected("RegSetValueExA")) return error;
  const std::string name = lpValueName != nullptr ? lpValueName : "";
  if (name.size() > win32::registry::kMaxValueName) return ERROR_INVALID_PARAMETER;
  // The bytes are copied as given, embedded zeros included. Null data with a zero length stores
  // empty data.
  std::string data(reinterpret_cast<const char*>(lpData), lpData != nullptr ? cbData : 0);
  return with_key(hKey, true, KEY_SET_VALUE, [&](Key& key, bool& changed) -> LONG {
    key.set_value(name, dwType, std::move(data));
    // Every successful set counts as a change and rewrites the hive file, even when the value is
    // unchanged.
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  if (LONG error = injected("RegDeleteValueA")) return error;
  const std::string name = lpValueName != nullptr ? lpValueName : "";
  return with_key(hKey, true, KEY_SET_VALUE, [&](Key& key, bool& changed) -> LONG {
    if (!key.remove_value(name)) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (LONG error = injected("RegDeleteKeyA")) return error;
  std::vector<std::string> parts;
  if (LONG error = split_subkey(lpSubKey, parts)) return error;
  // An empty subkey is refused, so this call cannot delete the handle's own key.
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  const std::string last = parts.back();
  parts.pop_back();
  // The lookup starts at the handle's key. Example: "A\B" walks to A, then removes its subkey B.
  return with_key(hKey, true, 0, [&](Key& key, bool& changed) -> LONG {
    Key* parent = walk(key, parts);
    Key* victim = parent != nullptr ? parent->find_subkey(last) : nullptr;
    if (victim == nullptr) return ERROR_FILE_NOT_FOUND;
    // As on Windows, a key with subkeys is not deleted.
    if (!victim->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->remove_subkey(last);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                             LPSTR lpClass, LPDWORD lpcchClass, struct _FILETIME* lpftLastWriteTime) {
  if (LONG error = injected("RegEnumKeyExA")) return error;
  return with_key(hKey, false, KEY_ENUMERATE_SUB_KEYS, [&](Key& key, bool&) -> LONG {
    // add_subkey keeps subkeys sorted case-insensitively, so an index names a different key once
    // keys are added or deleted between calls.
    if (dwIndex >= key.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const LONG result = copy_name(key.subkeys[dwIndex]->name, lpName, lpcchName);
    if (result != ERROR_SUCCESS) return result;
    // No class names or write times are stored, so the class is answered empty and the FILETIME's
    // two DWORDs are zeroed.
    if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = '\0';
    if (lpcchClass != nullptr) *lpcchClass = 0;
    if (lpftLastWriteTime != nullptr) std::memset(static_cast<void*>(lpftLastWriteTime), 0, 2 * sizeof(DWORD));
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (LONG error = injected("RegEnumValueA")) return error;
  return with_key(hKey, false, KEY_QUERY_VALUE, [&](Key& key, bool&) -> LONG {
    // Values keep the order in which set_value first appended them.
    if (dwIndex >= key.values.size()) return ERROR_NO_MORE_ITEMS;
    const win32::registry::Value& value = key.values[dwIndex];
    const LONG result = copy_name(value.name, lpValueName, lpcchValueName);
    if (result != ERROR_SUCCESS) return result;
    // The name is copied first; if it does not fit, the data outputs are left untouched.
    return copy_data(value, lpType, lpData, lpcbData);
  });
}

// Each changing transaction already writes the file, so flushing only checks that the handle is
// valid.
LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  OpenKey target;
  return resolve(hKey, target) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"

namespace win32::seams {

// Counts handles registered and not yet closed; predefined roots are never counted.
int open_registry_key_count() {
  auto& h = handles();
  std::lock_guard<std::mutex> lock(h.mutex);
  return static_cast<int>(h.open.size());
}

}  // namespace win32::seams
