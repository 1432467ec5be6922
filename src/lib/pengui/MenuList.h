// A submenu, and the root of every popup: its children (not owned) in display
// order.
#pragma once

#include <cstdint>
#include <vector>

#include "pengui/MenuNodeInterface.h"

namespace pengui {

class MenuList : public MenuNodeInterface {
 public:
  MenuList() = default;
  explicit MenuList(const char* caption_ptr) : MenuNodeInterface(caption_ptr) {}

  // Each answers the new number of children. Indices outside the list are
  // refused (insert appends past the end).
  int32_t push_back(MenuNodeInterface* node_ptr);
  int32_t insert(MenuNodeInterface* node_ptr, int32_t index);
  int32_t remove_at(int32_t index);
  // Every occurrence.
  int32_t remove(MenuNodeInterface* node_ptr);
  void clear() { _children.clear(); }
  // Null outside the list.
  MenuNodeInterface* get_child(int32_t index) const;
  int32_t get_nbr_children() const { return int32_t(_children.size()); }
  void set_checked(bool flag) { _checked = flag; }
  bool is_checked() const { return _checked; }

 private:
  std::vector<MenuNodeInterface*> _children;
  bool _checked = false;
};

}  // namespace pengui
