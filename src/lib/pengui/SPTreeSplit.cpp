/*
 * Keeps child nodes, which it does not own, in order with fixed extents along one axis. insert,
 * replace and erase each lay out all children again from the split's position, and hide or show
 * the child involved. Down messages go only to the children whose strips the message's area spans.
 */
#include "pengui/SPTreeSplit.h"

#include "pengui/Messages.h"

namespace pengui {

void SPTreeSplit::show_child(SPTreeNodeInterface& node, bool visible) {
  ShowObject show(kWholeWindowArea, visible);
  node.handle_message(show);
}

int SPTreeSplit::push_back(SPTreeNodeInterface& node, int size) {
  return insert(node, size, int(_children.size()));
}

int SPTreeSplit::insert(SPTreeNodeInterface& node, int size, int index) {
  node.set_parent(this);
  _children.insert(_children.begin() + index, Child{&node, size});
  update_position();
  // The child takes the split's visibility, so a child added to a hidden split stays hidden.
  show_child(node, is_visible());
  _list_changed = true;
  return int(_children.size());
}

int SPTreeSplit::replace(SPTreeNodeInterface& node, int size, int index) {
  SPTreeNodeInterface& old = *_children[index].node_ptr;
  show_child(old, false);
  old.set_parent(nullptr);
  node.set_parent(this);
  _children[index] = Child{&node, size};
  update_position();
  show_child(node, is_visible());
  return 0;
}

int SPTreeSplit::erase(int index) {
  show_child(*_children[index].node_ptr, false);
  _children.erase(_children.begin() + index);
  update_position();
  _list_changed = true;
  return 0;
}

int SPTreeSplit::get_offset(int n) const {
  int sum = 0;
  // Example: extents 50 and 285 give get_offset(1) = 50 and get_offset(9) = 335, because the loop
  // stops at the end of the list.
  for (int i = 0; i < n && i < int(_children.size()); ++i) sum += _children[i].size;
  return sum;
}

int SPTreeSplit::find_child(const Point& pt) const {
  const int64_t coord = is_vertical() ? pt.get_y() : pt.get_x();
  // Example: vertical, position y 0, extents 50 and 285. Then y 49 gives 0, y 50 gives 1, y 1000
  // gives 1 and y -5 gives 0. An empty list gives -1.
  int64_t edge = is_vertical() ? get_position().get_y() : get_position().get_x();
  const int last = int(_children.size()) - 1;
  for (int i = 0; i < last; ++i) {
    edge += _children[i].size;
    if (edge > coord) return i;
  }
  return last;
}

void SPTreeSplit::set_position(const Point& p) {
  store_position(p);
  Point cursor = p;
  for (const Child& child : _children) {
    child.node_ptr->set_position(cursor);
    cursor += is_vertical() ? Point(0, child.size) : Point(child.size, 0);
  }
  const Rect& prev = get_bounding_rect();
  // Only the extent along the split's axis comes from the children; the other side keeps the value
  // of the previous bounding rect.
  set_bounding_rect(Rect(p.get_x(), p.get_y(), is_vertical() ? prev.get_x2() : cursor.get_x(),
                         is_vertical() ? cursor.get_y() : prev.get_y2()));
}

int32_t SPTreeSplit::handle_graphic_message(MessageInterface& msg) {
  auto* down_ptr = dynamic_cast<MessageDown*>(&msg);
  if (!down_ptr || _children.empty()) return 0;
  const int first = find_child(down_ptr->get_area().top_left());
  const int last = find_child(down_ptr->get_area().bottom_right());
  // A child's handler may insert or erase children; _list_changed then ends the loop, so the
  // indices that are now out of date are not used.
  _list_changed = false;
  for (int i = first; i <= last && i < int(_children.size()); ++i) {
    _children[i].node_ptr->handle_message(msg);
    if (_list_changed) break;
  }
  return 0;
}

}  // namespace pengui
