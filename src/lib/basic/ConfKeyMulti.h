// A key of the settings text tree that holds an ordered list of child keys.
// Children may share a name (the reader keeps duplicates); every lookup by
// name takes the first match. A key path joins names with '/' or '\' and
// names a key below this one. Every insertion stores a deep copy of its
// argument; every removal or replacement deletes the child that leaves.
//
//   basic::ConfKeyMulti section("Velbrin_config_section");
//   section.set_key(basic::ConfKeyData("version", "1.60"));
//   std::string port = section.get_data_string("midi/port_in/name");
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "basic/ConfKeyInterface.h"

namespace basic {

class ConfKeyMulti : public ConfKeyInterface {
 public:
  ConfKeyMulti() = default;
  explicit ConfKeyMulti(const std::string& name) : ConfKeyInterface(name) {}
  ConfKeyMulti(const ConfKeyMulti& other);

  // Replaces the children by deep copies of the other key's children; name
  // and comment stay.
  void assign_keys(const ConfKeyMulti& other);

  int get_nbr_keys() const { return static_cast<int>(_keys.size()); }
  // 0 <= index < get_nbr_keys().
  const ConfKeyInterface& use_key_at(int index) const { return *_keys[static_cast<size_t>(index)]; }
  ConfKeyInterface& use_key_at(int index) { return *_keys[static_cast<size_t>(index)]; }

  // First index >= start of a child with that name (of any kind, of the
  // multi kind, of the data kind), or -1.
  int find_index(const std::string& name, int start) const;
  int find_multi_index(const std::string& name, int start) const;
  int find_data_index(const std::string& name, int start) const;
  // Throws std::runtime_error when no child has that name.
  int find_index_throw(const std::string& name) const;

  // The key at the path, or null. Throws std::runtime_error for an empty
  // name inside the path.
  const ConfKeyInterface* find_key(const std::string& path) const;
  ConfKeyInterface* find_key(const std::string& path);
  // Throws std::runtime_error when the key does not exist.
  const ConfKeyInterface& use_key(const std::string& path) const;
  ConfKeyInterface& use_key(const std::string& path);
  bool has_key(const std::string& path) const;
  // The text of a data key holding a text; empty in every other case.
  std::string get_data_string(const std::string& path) const;
  // False when some level of the path names more than one child.
  bool is_path_unambiguous(const std::string& path) const;

  void add_key(const ConfKeyInterface& key);
  // Replaces the first child of the key's name, or appends.
  void set_key(const ConfKeyInterface& key);
  void set_key_at(int index, const ConfKeyInterface& key);
  void erase_key(int index);
  void clear() { _keys.clear(); }
  // Stores a text at the path, creating (or replacing by) multi keys on the way.
  void set_data_string(const std::string& path, const std::string& text);

  // Appends a child without copying it (the settings reader builds trees so).
  void adopt_key(std::unique_ptr<ConfKeyInterface> key);

  // Splits at the earliest '/' or '\'; throws std::runtime_error when the
  // first name is empty.
  static void split_key_path_first(std::string& first, std::string& rest, const std::string& path);

  std::unique_ptr<ConfKeyInterface> clone() const override;
  int do_write_key(std::string& out, ConfKeyIndent& indent) const override;

 private:
  template <typename Kind>
  int find_kind_index(const std::string& name, int start) const;

  std::vector<std::unique_ptr<ConfKeyInterface>> _keys;  // never null
};

}  // namespace basic
