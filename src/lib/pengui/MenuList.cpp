/*
 * Keeps child pointers in a vector; each editing call answers the resulting count, and push_back
 * accepts duplicates.
 */
#include "pengui/MenuList.h"

#include <algorithm>

namespace pengui {

int32_t MenuList::push_back(MenuNodeInterface* node_ptr) {
  _children.push_back(node_ptr);
  return get_nbr_children();
}

int32_t MenuList::insert(MenuNodeInterface* node_ptr, int32_t index) {
  // Clamped: with 4 children, index -3 inserts first and index 10 appends.
  const int32_t pos = std::clamp(index, 0, get_nbr_children());
  _children.insert(_children.begin() + pos, node_ptr);
  return get_nbr_children();
}

int32_t MenuList::remove_at(int32_t index) {
  if (index >= 0 && index < get_nbr_children()) _children.erase(_children.begin() + index);
  return get_nbr_children();
}

int32_t MenuList::remove(MenuNodeInterface* node_ptr) {
  // Erase-remove drops every copy of the pointer in one pass; an absent pointer changes nothing.
  _children.erase(std::remove(_children.begin(), _children.end(), node_ptr), _children.end());
  return get_nbr_children();
}

MenuNodeInterface* MenuList::get_child(int32_t index) const {
  return index >= 0 && index < get_nbr_children() ? _children[size_t(index)] : nullptr;
}

}  // namespace pengui
