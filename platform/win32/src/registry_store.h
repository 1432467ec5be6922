// The registry's hives as files of the emulated world. Every call of the
// registry functions is one transaction on one hive: under an exclusive lock
// of the hive (flock on a lock file beside it) for a change, a shared one for
// a read, the hive is re-read when another process rewrote it, the change is
// made, and the whole hive is written to a temporary file that is renamed over
// the hive file. So two processes writing at once lose nothing.
// A hive file that cannot be read whole (wrong header, a line this store
// cannot have written) is renamed aside with a ".damaged-<time>" suffix and
// replaced by what could be read, and the keys every hive has on Windows are
// always there: a damaged file never takes the current user's "Software" key
// away from the programs that open it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windows.h"

namespace win32 {
namespace registry {

enum Hive { kClassesRoot, kCurrentUser, kLocalMachine, kUsers, kHiveCount };

// Deeper keys than Windows allows are refused (and skipped in a hive file).
constexpr size_t kMaxDepth = 512;
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

bool equal_names(std::string_view a, std::string_view b);

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct Key {
  std::string name;
  std::vector<std::unique_ptr<Key>> subkeys;  // sorted by name without regard to case
  std::vector<Value> values;                  // in the order of creation

  Key* find_subkey(std::string_view sub);
  Key& add_subkey(std::string_view sub);
  bool remove_subkey(std::string_view sub);
  Value* find_value(std::string_view value_name);
  bool remove_value(std::string_view value_name);
  void set_value(std::string_view value_name, DWORD type, std::string data);
};

const char* hive_name(Hive hive);

// The folder of the hive files.
std::string folder();

// Runs `body` on the hive's root key under the hive's lock. A change that
// answers ERROR_SUCCESS with `changed` set is written to the hive file; when
// that fails, its error is answered instead.
LONG transact(Hive hive, bool write, const std::function<LONG(Key& root, bool& changed)>& body);

// Adds the keys that every hive of its kind has on Windows when missing
// (HKCU\Software, HKLM\SOFTWARE): callers open them without creating them.
void add_default_keys(Key& root, Hive hive);

// The hive file's text and back. A file with a wrong header gives a fresh
// hive, lines that cannot be read are skipped; both mark the file damaged.
// The default keys are there in any case.
struct Parsed {
  std::unique_ptr<Key> root;
  bool damaged = false;
};
std::string serialize(const Key& root);
Parsed parse(std::string_view text, Hive hive);

}  // namespace registry
}  // namespace win32
