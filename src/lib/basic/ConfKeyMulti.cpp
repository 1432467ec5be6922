/*
 * Keeps the child list of a multi key and the path operations on it. The lookups by path run
 * through walk_key_path, which splits off one name per level with split_key_path_first and
 * descends into the first child of that name. set_data_string walks on its own because it creates
 * or replaces levels on the way. Copying a key clones each child, while adopt_key moves a child in
 * without a copy.
 */
#include "basic/ConfKeyMulti.h"

#include <optional>
#include <stdexcept>

#include "basic/ConfKeyContentString.h"
#include "basic/ConfKeyData.h"

namespace basic {
namespace {

// Walks a key path one name at a time from `top` down. `step` sees each
// level, the name looked up there, its first index there (negative when
// missing) and whether it is the path's last name; it answers the result to
// stop with, or nothing to go on into that key. A key without children
// while names remain ends the walk with `off_tree`.
template <class Result, class Step>
Result walk_key_path(const ConfKeyMulti& top, const std::string& path, Result off_tree, Step step) {
  const ConfKeyMulti* level = &top;
  std::string remaining = path;
  std::string first;
  std::string rest;
  for (;;) {
    ConfKeyMulti::split_key_path_first(first, rest, remaining);
    // Only the first child of that name is followed; later duplicates are never searched here.
    const int index = level->find_index(first, 0);
    // step decides before the descent, so a missing name (index -1) never reaches use_key_at.
    if (std::optional<Result> done = step(*level, first, index, rest.empty())) return *done;
    // A data key before the path's end makes the cast null: for "a/b" with "a" a data key, the
    // walk ends with off_tree.
    level = dynamic_cast<const ConfKeyMulti*>(&level->use_key_at(index));
    if (level == nullptr) return off_tree;
    remaining.swap(rest);
  }
}

}  // namespace

ConfKeyMulti::ConfKeyMulti(const ConfKeyMulti& other) : ConfKeyInterface(other) {
  _keys.reserve(other._keys.size());
  for (const auto& key : other._keys) _keys.push_back(key->clone());
}

void ConfKeyMulti::assign_keys(const ConfKeyMulti& other) {
  if (this == &other) return;
  // The clones go into a separate vector first, so other may even lie inside this key's children:
  // they are copied before the swap hands the old children to copies, which deletes them on
  // return.
  std::vector<std::unique_ptr<ConfKeyInterface>> copies;
  copies.reserve(other._keys.size());
  for (const auto& key : other._keys) copies.push_back(key->clone());
  _keys.swap(copies);
}

template <typename Kind>
int ConfKeyMulti::find_kind_index(const std::string& name, int start) const {
  // A negative start counts as 0.
  if (start < 0) start = 0;
  for (size_t i = static_cast<size_t>(start); i < _keys.size(); ++i) {
    const ConfKeyInterface& key = *_keys[i];
    // With Kind = ConfKeyInterface the cast never fails, so find_index matches a child of any
    // kind.
    if (key.use_name() == name && dynamic_cast<const Kind*>(&key) != nullptr) return static_cast<int>(i);
  }
  return -1;
}

int ConfKeyMulti::find_index(const std::string& name, int start) const {
  return find_kind_index<ConfKeyInterface>(name, start);
}

int ConfKeyMulti::find_multi_index(const std::string& name, int start) const {
  return find_kind_index<ConfKeyMulti>(name, start);
}

int ConfKeyMulti::find_data_index(const std::string& name, int start) const {
  return find_kind_index<ConfKeyData>(name, start);
}

int ConfKeyMulti::find_index_throw(const std::string& name) const {
  const int index = find_index(name, 0);
  if (index < 0) throw std::runtime_error("basic::ConfKeyMulti::find_index_throw() : Key not found.");
  return index;
}

void ConfKeyMulti::split_key_path_first(std::string& first, std::string& rest, const std::string& path) {
  // The earliest of either separator: "a\b/c" gives "a" and "b/c".
  const size_t sep = path.find_first_of("/\\");
  if (sep == std::string::npos) {
    first = path;
    rest.clear();
  } else {
    first = path.substr(0, sep);
    rest = path.substr(sep + 1);
  }
  // "", "/a" and "a//b" throw; "a/" gives "a" with an empty rest, so the path ends at "a".
  if (first.empty()) throw std::runtime_error("basic::ConfKeyMulti::split_key_path_first() : Invalid key path.");
}

const ConfKeyInterface* ConfKeyMulti::find_key(const std::string& path) const {
  using Found = const ConfKeyInterface*;
  auto step = [](const ConfKeyMulti& level, const std::string&, int index, bool last) -> std::optional<Found> {
    // A missing name stops the walk with null instead of descending.
    if (index < 0) return Found{nullptr};
    if (last) return &level.use_key_at(index);
    return std::nullopt;
  };
  return walk_key_path<Found>(*this, path, nullptr, step);
}

ConfKeyInterface* ConfKeyMulti::find_key(const std::string& path) {
  // The object itself is non-const here, so casting the const overload's result back is allowed.
  return const_cast<ConfKeyInterface*>(static_cast<const ConfKeyMulti*>(this)->find_key(path));
}

const ConfKeyInterface& ConfKeyMulti::use_key(const std::string& path) const {
  const ConfKeyInterface* key = find_key(path);
  if (key == nullptr) throw std::runtime_error("basic::ConfKeyMulti::use_key() : Key doesn't exist.");
  return *key;
}

ConfKeyInterface& ConfKeyMulti::use_key(const std::string& path) {
  return const_cast<ConfKeyInterface&>(static_cast<const ConfKeyMulti*>(this)->use_key(path));
}

bool ConfKeyMulti::has_key(const std::string& path) const { return find_key(path) != nullptr; }

std::string ConfKeyMulti::get_data_string(const std::string& path) const {
  // A missing key and a multi key both leave data null, giving an empty text.
  const auto* data = dynamic_cast<const ConfKeyData*>(find_key(path));
  if (data == nullptr) return std::string();
  const auto* text = dynamic_cast<const ConfKeyContentString*>(&data->use_content());
  return text != nullptr ? text->use_string() : std::string();
}

bool ConfKeyMulti::is_path_unambiguous(const std::string& path) const {
  auto step = [](const ConfKeyMulti& level, const std::string& name, int index, bool last) -> std::optional<bool> {
    // A missing name makes the path unambiguous as far as it goes.
    if (index < 0) return true;
    // The search restarts after the first match: for children "a", "b", "a", find_index("a", 1) is
    // 2, so the answer is false.
    if (level.find_index(name, index + 1) >= 0) return false;
    if (last) return true;
    return std::nullopt;
  };
  // off_tree is true: a data key before the path's end also counts as unambiguous.
  return walk_key_path(*this, path, true, step);
}

void ConfKeyMulti::add_key(const ConfKeyInterface& key) { _keys.push_back(key.clone()); }

void ConfKeyMulti::adopt_key(std::unique_ptr<ConfKeyInterface> key) {
  // A null pointer is dropped, so _keys holds no null.
  if (key) _keys.push_back(std::move(key));
}

void ConfKeyMulti::set_key(const ConfKeyInterface& key) {
  // Only the first child of that name is replaced; later duplicates stay.
  const int index = find_index(key.use_name(), 0);
  if (index < 0) {
    add_key(key);
  } else {
    set_key_at(index, key);
  }
}

void ConfKeyMulti::set_key_at(int index, const ConfKeyInterface& key) {
  // The copy is made before the old child goes: the argument may lie inside it.
  std::unique_ptr<ConfKeyInterface> copy = key.clone();
  // index is not checked; it must lie in 0 to get_nbr_keys() - 1.
  _keys[static_cast<size_t>(index)] = std::move(copy);
}

void ConfKeyMulti::erase_key(int index) { _keys.erase(_keys.begin() + index); }

void ConfKeyMulti::set_data_string(const std::string& path, const std::string& text) {
  ConfKeyMulti* level = this;
  std::string remaining = path;
  std::string first;
  std::string rest;
  for (;;) {
    split_key_path_first(first, rest, remaining);
    // set_key replaces the first child of that name whatever its kind, so a multi key there goes
    // with its whole subtree.
    if (rest.empty()) {
      level->set_key(ConfKeyData(first, text));
      return;
    }
    int index = level->find_index(first, 0);
    if (index < 0) {
      level->add_key(ConfKeyMulti(first));
      // add_key appends, so the new child is the last one.
      index = level->get_nbr_keys() - 1;
    } else if (dynamic_cast<ConfKeyMulti*>(&level->use_key_at(index)) == nullptr) {
      // A data key on the way becomes an empty multi key and loses its value: "a" = "x" followed
      // by set_data_string("a/b", "y") leaves "a" holding only "b".
      level->set_key_at(index, ConfKeyMulti(first));
    }
    // Both branches above leave a multi key at index, so the static cast holds.
    level = static_cast<ConfKeyMulti*>(&level->use_key_at(index));
    remaining.swap(rest);
  }
}

std::unique_ptr<ConfKeyInterface> ConfKeyMulti::clone() const { return std::make_unique<ConfKeyMulti>(*this); }

int ConfKeyMulti::do_write_key(std::string& out, ConfKeyIndent& indent) const {
  if (!use_comment().empty()) {
    write_indent(out, indent);
    out += "// ";
    out += use_comment();
    out += '\n';
  }
  write_indent(out, indent);
  write_name(out);
  // Writes name, " =", then the brace on its own line at the same level, with the children one
  // level deeper.
  out += " =\n";
  write_indent(out, indent);
  out += "{\n";
  indent.increment();
  for (const auto& key : _keys) {
    const int result = key->do_write_to_string(out, indent);
    out += '\n';
    // A failing child stops the write at once: the closing brace is not written and the level
    // stays raised.
    if (result != 0) return result;
  }
  indent.decrement();
  write_indent(out, indent);
  out += '}';
  return 0;
}

}  // namespace basic
