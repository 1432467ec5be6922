/*
 * Maps a maker/product settings tree onto two registry keys, one under the current user's hive and
 * one under the local machine's. The constructor builds each slot's root path, reusing the
 * spelling of an existing sub-key whose name normalises alike. open_keys then opens both slots at
 * a sub-path; value reads go to either slot, while writes, deletes and tree removal go through the
 * write slot only. Open handles stay in the slots until close_keys, and kNoKey marks a slot that
 * holds none.
 */
#include "nuv/sys/win32/PersistentKeyListImpl.h"

#include "nuv/sys/PersistentKeyList.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

namespace {

// Marks a slot that holds no open handle; every test for an open slot compares with this value,
// not with null.
const HKEY kNoKey = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(-1));
// Indexed by slot number: slot 0 is the current user's hive, slot 1 the local machine's.
const HKEY kHives[2] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;  // 0x2001F
// Longest sub-key or value name read, in chars; a longer name makes the enumeration call fail.
constexpr DWORD kNameBuffer = 1024;

// The name of the first sub-key of `parent` that matches `wanted` once both
// are normalised, or `wanted` itself. A name that normalises to nothing
// matches no key: it would adopt an unrelated product's key.
std::string matching_subkey(HKEY parent, const std::string& wanted) {
  const std::string normal = normalize_key_name(wanted);
  if (normal.empty()) return wanted;
  for (DWORD index = 0;; ++index) {
    char name[kNameBuffer];
    DWORD length = kNameBuffer;
    // Any enumeration error, including running out of sub-keys, ends the search, and `wanted` is
    // returned.
    if (RegEnumKeyExA(parent, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Returns the name as stored, so the path built later keeps the existing key's spelling rather
    // than the caller's.
    if (normalize_key_name(std::string(name, length)) == normal) return std::string(name, length);
  }
  return wanted;
}

// Adds the sub-key names (dirs true) or value names of `key` to `names` without clearing what the
// set already held. It returns 0 once enumeration runs out, or Err_ENUMERATE at the first other
// error, leaving the names gathered so far in the set.
int collect(HKEY key, bool dirs, std::set<std::string>& names) {
  for (DWORD index = 0;; ++index) {
    char name[kNameBuffer];
    DWORD length = kNameBuffer;
    const LONG result = dirs ? RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr)
                             : RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) return 0;
    if (result != ERROR_SUCCESS) return PersistentKeyList::Err_ENUMERATE;
    names.insert(std::string(name, length));
  }
}

}  // namespace

PersistentKeyListImpl::PersistentKeyListImpl(const std::string& maker, const std::string& product,
                                             bool skip_user_match) {
  for (int slot = 0; slot < 2; ++slot) {
    std::string maker_name = maker, product_name = product;
    // The current user's lookup can be skipped so its path keeps the given names; the machine slot
    // is always matched. When SOFTWARE or the maker key cannot be opened, the given names stand.
    if (slot == 1 || !skip_user_match) {
      HKEY software;
      if (RegOpenKeyExA(kHives[slot], "SOFTWARE", 0, KEY_READ, &software) == ERROR_SUCCESS) {
        const std::string found = matching_subkey(software, maker);
        HKEY maker_key;
        if (RegOpenKeyExA(software, found.c_str(), 0, KEY_READ, &maker_key) == ERROR_SUCCESS) {
          // The matched maker spelling is kept only when its key really opens; the product is then
          // matched under it.
          maker_name = found;
          product_name = matching_subkey(maker_key, product);
          RegCloseKey(maker_key);
        }
        RegCloseKey(software);
      }
    }
    _slots[slot].key = kNoKey;
    // E.g. maker "M" and product "P" with no match give "SOFTWARE\\M\\P".
    _slots[slot].root = "SOFTWARE\\" + maker_name + "\\" + product_name;
  }
}

HKEY PersistentKeyListImpl::hive(int slot) const { return kHives[slot]; }

// Appends `path` to the slot's root and turns every '/' into '\\': root "SOFTWARE\\M\\P" with path
// "a/b" gives "SOFTWARE\\M\\P\\a\\b", and an empty path gives the root alone.
std::string PersistentKeyListImpl::full_key(int slot, const std::string& path) const {
  std::string key = _slots[slot].root;
  if (!path.empty()) key += "\\" + path;
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

bool PersistentKeyListImpl::any_key_open() const { return _slots[0].key != kNoKey || _slots[1].key != kNoKey; }

// A slot that already holds a handle is left as it is, so a repeated call only retries the slots
// that failed.
int PersistentKeyListImpl::open_keys(const std::string& path) {
  // The machine's hive first, then the writable one.
  for (int slot : {1, 0}) {
    Slot& s = _slots[slot];
    if (s.key != kNoKey) continue;
    // With _write_slot at 0, slot 0 opens read-write and slot 1 read only.
    const REGSAM access = slot == 0 || _write_slot == 1 ? kReadWrite : KEY_READ;
    const std::string key = full_key(slot, path);
    HKEY opened;
    // Only the write slot may be created, and only while set_create(true) holds; the machine slot
    // is always just opened.
    const LONG result =
        _create && slot == _write_slot
            ? RegCreateKeyExA(hive(slot), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &opened,
                              nullptr)
            : RegOpenKeyExA(hive(slot), key.c_str(), 0, access, &opened);
    if (result == ERROR_SUCCESS) s.key = opened;
  }
  // One open slot is enough: a failure of the other is neither logged nor returned.
  if (!any_key_open()) {
    util::log_fmt(3, NUV_LOG_SRC, __LINE__, "open_keys(): Cannot open registry key \"%1%\"", path.c_str());
    return PersistentKeyList::Err_OPEN_KEY;
  }
  return 0;
}

// Every slot is reset to kNoKey even when its close fails, and Err_CLOSE_KEY is returned if any
// close failed; `path` only feeds the log.
int PersistentKeyListImpl::close_keys(const std::string& path) {
  int result = 0;
  for (Slot& s : _slots) {
    if (s.key == kNoKey) continue;
    const LONG error = RegCloseKey(s.key);
    if (error != ERROR_SUCCESS) {
      util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                    "close_keys(): Cannot close registry key %1%\\%2%. Returned Windows error code 0x%3rm8w0X%.",
                    s.root.c_str(), path.c_str(), static_cast<unsigned>(error));
      result = PersistentKeyList::Err_CLOSE_KEY;
    }
    s.key = kNoKey;
  }
  return result;
}

int PersistentKeyListImpl::read_value(int slot, const std::string& name, std::string& raw) {
  const Slot& s = _slots[slot];
  // A slot that failed to open gives Err_READ_VALUE without a log entry.
  if (s.key == kNoKey) return PersistentKeyList::Err_READ_VALUE;
  // Room for the longest value that is written, and its terminator.
  char data[PersistentKeyList::MAX_VALUE_LEN + 1];
  // A stored value longer than MAX_VALUE_LEN bytes plus terminator does not fit, so the query
  // fails and Err_READ_VALUE is returned.
  DWORD length = sizeof data;
  const LONG error =
      RegQueryValueExA(s.key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &length);
  if (error != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "read_value(): Cannot read registry value %1% in key %2%. Returned Windows error code 0x%3rm8w0X%.",
                  name.c_str(), s.root.c_str(), static_cast<unsigned>(error));
    return PersistentKeyList::Err_READ_VALUE;
  }
  // The value's registry type is not checked, and stored data need not end in NUL. The text
  // therefore stops at the first NUL or at the returned byte count, whichever comes first: "ab\0"
  // with length 3 yields "ab".
  size_t end = 0;
  while (end < length && data[end] != '\0') ++end;
  raw.assign(data, end);
  return 0;
}

int PersistentKeyListImpl::write_value(const std::string& name, const std::string& value) {
  const Slot& s = _slots[_write_slot];
  if (s.key == kNoKey) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "write_value(): Registry key %1% does not exist or hasn't the writing rights.", s.root.c_str());
    return PersistentKeyList::Err_WRITE_VALUE;
  }
  // The size includes the terminating NUL, so "ab" is stored as 3 bytes of REG_SZ.
  const LONG error = RegSetValueExA(s.key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>(value.size() + 1));
  if (error != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "write_value(): Cannot write registry value %1% in key %2%. Returned Windows error code 0x%3rm8w0X%.",
                  name.c_str(), s.root.c_str(), static_cast<unsigned>(error));
    return PersistentKeyList::Err_WRITE_VALUE;
  }
  return 0;
}

int PersistentKeyListImpl::delete_value(const std::string& name) {
  const Slot& s = _slots[_write_slot];
  if (s.key == kNoKey) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "delete_value(): Registry key %1% does not exist or hasn't the writing rights.", s.root.c_str());
    return PersistentKeyList::Err_DELETE_VALUE;
  }
  // Deletes only from the write slot's key; a value with the same name under the machine slot
  // stays.
  const LONG error = RegDeleteValueA(s.key, name.c_str());
  if (error != ERROR_SUCCESS) {
    util::log_fmt(
        2, NUV_LOG_SRC, __LINE__,
        "delete_value(): Cannot delete registry value %1% in key %2%. Returned Windows error code 0x%3rm8w0X%.",
        name.c_str(), s.root.c_str(), static_cast<unsigned>(error));
    return PersistentKeyList::Err_DELETE_VALUE;
  }
  return 0;
}

int PersistentKeyListImpl::collect_names(int slot, bool dirs, std::set<std::string>& names) const {
  if (_slots[slot].key == kNoKey) return PersistentKeyList::Err_ENUMERATE;
  return collect(_slots[slot].key, dirs, names);
}

int PersistentKeyListImpl::empty_key(const std::string& path) {
  // The key is opened afresh through the write slot's hive instead of using the slot's handle, so
  // any `path` below the root can be emptied.
  const std::string key_name = full_key(_write_slot, path);
  HKEY key;
  LONG error = RegOpenKeyExA(hive(_write_slot), key_name.c_str(), 0, kReadWrite, &key);
  if (error != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "erase_dir(): Cannot open registry key %1%. Returned Windows error code 0x%2rm8w0X%.",
                  path.c_str(), static_cast<unsigned>(error));
    return PersistentKeyList::Err_OPEN_KEY;
  }
  // All sub-key names are gathered before any is deleted, since deleting during enumeration would
  // shift the indexes.
  std::set<std::string> subkeys;
  int result = collect(key, true, subkeys);
  for (auto it = subkeys.begin(); result == 0 && it != subkeys.end(); ++it)
    result = delete_tree(path.empty() ? *it : path + "\\" + *it);
  if (result == 0) {
    std::set<std::string> values;
    // Values are then collected and deleted in the same two steps, after the sub-keys are gone.
    result = collect(key, false, values);
    for (auto it = values.begin(); result == 0 && it != values.end(); ++it) {
      error = RegDeleteValueA(key, it->c_str());
      if (error != ERROR_SUCCESS) {
        util::log_fmt(
            2, NUV_LOG_SRC, __LINE__,
            "erase_dir(): Cannot delete registry value %1% in key %2%. Returned Windows error code 0x%3rm8w0X%.",
            it->c_str(), key_name.c_str(), static_cast<unsigned>(error));
        result = PersistentKeyList::Err_DELETE_VALUE;
      }
    }
  }
  // The key is always closed, and a failed close replaces any earlier result.
  if (RegCloseKey(key) != ERROR_SUCCESS) result = PersistentKeyList::Err_CLOSE_KEY;
  return result;
}

int PersistentKeyListImpl::delete_tree(const std::string& path) {
  const int result = empty_key(path);
  if (result != 0) return result;
  const std::string key_name = full_key(_write_slot, path);
  // RegDeleteKeyA cannot remove a key that still has sub-keys, hence the empty_key call first;
  // ERROR_FILE_NOT_FOUND is not treated as a failure.
  const LONG error = RegDeleteKeyA(hive(_write_slot), key_name.c_str());
  if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "erase_dir(): Cannot delete registry key %1%. Returned Windows error code 0x%2rm8w0X%.",
                  key_name.c_str(), static_cast<unsigned>(error));
    return PersistentKeyList::Err_ERASE_DIR;
  }
  return 0;
}

int PersistentKeyListImpl::create_and_open_key(const std::string& path, int slot) {
  // Any handle the slot holds is closed first, so a failed create leaves the slot empty rather
  // than holding its old key; creating also opens a key that already exists.
  if (_slots[slot].key != kNoKey) RegCloseKey(_slots[slot].key);
  _slots[slot].key = kNoKey;
  const std::string key_name = full_key(slot, path);
  HKEY key;
  const LONG error = RegCreateKeyExA(hive(slot), key_name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite,
                                     nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "create_and_open_key(): Cannot create registry key %1%. Returned Windows error code 0x%2rm8w0X%.",
                  key_name.c_str(), static_cast<unsigned>(error));
    return PersistentKeyList::Err_CREATE_KEY;
  }
  _slots[slot].key = key;
  return 0;
}

}  // namespace nuv::sys
