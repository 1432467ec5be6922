// Lays its children (not owned) out one after another along one axis, each
// with a fixed extent, and passes a down message only to the children whose
// strip the message's area touches. Orientation 0 stacks vertically (y
// grows), anything else horizontally.
//
//   pengui::CtrlGroupSplit column(0);
//   column.push_back(top_group, 50);
//   column.push_back(panel_group, 285);
//   column.set_position(pengui::Point(0, 0));   // children at (0, 0) and (0, 50)
#pragma once

#include <cstdint>
#include <vector>

#include "pengui/SPTreeNodeInterface.h"

namespace pengui {

class SPTreeSplit : public virtual SPTreeNodeInterface {
 public:
  struct Child {
    SPTreeNodeInterface* node_ptr;
    int size;
  };

  SPTreeSplit() : _orientation(-1) {}
  explicit SPTreeSplit(int orientation) : _orientation(orientation) {}

  void set_orientation(int orientation) { _orientation = orientation; }
  int get_orientation() const { return _orientation; }

  // Indices are the caller's to keep in range.
  int push_back(SPTreeNodeInterface& node, int size);
  int insert(SPTreeNodeInterface& node, int size, int index);
  int replace(SPTreeNodeInterface& node, int size, int index);
  int erase(int index);

  int get_nbr_children() const { return int(_children.size()); }
  // The sum of the extents of the first n children.
  int get_offset(int n) const;
  // The child whose strip holds pt on the axis (the first before it, the last after it).
  int find_child(const Point& pt) const;

  void set_position(const Point& p) override;
  int32_t handle_graphic_message(MessageInterface& msg) override;

 private:
  bool is_vertical() const { return _orientation == 0; }
  void show_child(SPTreeNodeInterface& node, bool visible);

  int _orientation;
  std::vector<Child> _children;
  bool _list_changed = false;
};

}  // namespace pengui
