// The registry side of PersistentKeyList: one key slot per hive (0: the
// current user's, where writing and creating happen; 1: the local
// machine's, read only) with the product key's path below the hive.
#pragma once

#include <windows.h>

#include <set>
#include <string>

namespace nuv::sys {

class PersistentKeyListImpl {
 public:
  struct Slot {
    HKEY key;
    std::string root;
  };

  PersistentKeyListImpl(const std::string& maker, const std::string& product, bool skip_user_match);
  virtual ~PersistentKeyListImpl() = default;

  // `path` is the escaped current directory.
  int open_keys(const std::string& path);
  int close_keys(const std::string& path);
  bool any_key_open() const;

  int read_value(int slot, const std::string& name, std::string& raw);
  int write_value(const std::string& name, const std::string& value);
  int delete_value(const std::string& name);
  // Names of the sub-keys (or values) of a slot's open key into a sorted set.
  int collect_names(int slot, bool dirs, std::set<std::string>& names) const;

  // Empties the key at `path` (sub-keys and values), keeping it.
  int empty_key(const std::string& path);
  // Deletes the key at `path` with everything below it.
  int delete_tree(const std::string& path);
  int create_and_open_key(const std::string& path, int slot);

  void set_create(bool create) { _create = create; }
  bool get_create() const { return _create; }

 private:
  std::string full_key(int slot, const std::string& path) const;
  HKEY hive(int slot) const;

  Slot _slots[2];
  const int _write_slot = 0;
  bool _create = false;
};

}  // namespace nuv::sys
