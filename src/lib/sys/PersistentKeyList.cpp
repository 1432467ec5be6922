/*
 * Walks a '/'-separated path below HKEY_CURRENT_USER\Software, opening or creating one registry
 * key per part and recording each handle in a PersistentKeyListImpl, which closes them all when
 * destroyed. The record is handed to the list only after every step succeeded, so a partly opened
 * chain is closed by the throw. set_value and get_value then work on the last key with bounded
 * text values.
 */
#include "sys/PersistentKeyList.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace sys {

namespace {

// Read and write together, in the native registry view.
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

}  // namespace

// The chain of opened keys, "Software" first; the last one is the target.
class PersistentKeyListImpl {
 public:
  ~PersistentKeyListImpl() {
    // Closes the keys from the target back to "Software", the reverse of the order they were
    // opened in.
    while (!_chain.empty()) {
      RegCloseKey(_chain.back());
      _chain.pop_back();
    }
  }

  void append(HKEY key) { _chain.push_back(key); }
  // The chain is never empty here, because the constructor appends "Software" before anything
  // reads it.
  HKEY current() const { return _chain.back(); }

 private:
  std::vector<HKEY> _chain;
};

PersistentKeyList::PersistentKeyList(const std::string& path, bool create) {
  // The record closes whatever was opened when a step throws.
  auto impl = std::make_unique<PersistentKeyListImpl>();
  HKEY software = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, kAccess, &software) != ERROR_SUCCESS) {
    throw std::runtime_error("sys::PersistentKeyList::PersistentKeyList () : Cannot open path.");
  }
  impl->append(software);

  size_t start = 0;
  // The "<=" lets a path without a trailing '/' still yield its last part: "A//B/" yields "A" and
  // "B" with the empty parts skipped, and an empty path leaves "Software" itself as the target.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    HKEY key = nullptr;
    if (create) {
      if (RegCreateKeyExA(impl->current(), part.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("sys::PersistentKeyList::PersistentKeyList () : Cannot create path.");
      }
    } else if (RegOpenKeyExA(impl->current(), part.c_str(), 0, kAccess, &key) != ERROR_SUCCESS) {
      throw std::runtime_error("sys::PersistentKeyList::PersistentKeyList () : Cannot open path.");
    }
    impl->append(key);
  }
  _impl_aptr = std::move(impl);
}

PersistentKeyList::~PersistentKeyList() = default;

int PersistentKeyList::set_value(const std::string& name, const std::string& value) {
  if (value.size() > static_cast<size_t>(kMaxWriteLength)) return -1;
  // An embedded NUL would cut the stored REG_SZ text short, so such values are refused.
  if (value.find('\0') != std::string::npos) return -1;
  const LONG result = RegSetValueExA(_impl_aptr->current(), name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
  return result == ERROR_SUCCESS ? 0 : -1;
}

int PersistentKeyList::get_value(const std::string& name, std::string& value) {
  char buffer[kMaxWriteLength + 1];
  // The size carries the buffer capacity in and the stored byte count out, terminator included; a
  // value that does not fit fails the query.
  DWORD size = kMaxWriteLength;
  const LONG result =
      RegQueryValueExA(_impl_aptr->current(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  if (result != ERROR_SUCCESS || size > static_cast<DWORD>(kMaxWriteLength)) {
    value.clear();
    return -1;
  }
  // This terminates the text even when the stored data had no NUL of its own; size is at most 1023
  // here, which lies inside the 1024-byte buffer.
  buffer[size] = '\0';
  value = buffer;
  return 0;
}

}  // namespace sys
