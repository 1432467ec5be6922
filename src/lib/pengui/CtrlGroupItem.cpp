/*
 * Holds a group's child controls and subgroups by pointer. Adding a child sets its parent and
 * sends a ShowObject matching the group's visibility, and removing one hides it first. Down
 * messages go to subgroups first, then to the controls that concern the area, front to back. Mouse
 * messages go to controls back to front, then to subgroups back to front, so the last control
 * added gets the mouse first. The change flags are cleared before each loop and set by any add or
 * remove, so a handler that edits a list ends the loop instead of continuing over shifted indices.
 */
#include "pengui/CtrlGroupItem.h"

#include <algorithm>

#include "pengui/ControlInterface.h"

namespace pengui {

namespace {

int32_t show(MessageHandlerInterface& receiver, bool visible) {
  ShowObject msg(kWholeWindowArea, visible);
  return receiver.handle_message(msg);
}

}  // namespace

int CtrlGroupItem::push_back_control(ControlInterface& control) {
  // The parent is set first, so up messages sent while handling the ShowObject reach this group.
  control.set_parent(this);
  _controls.push_back(&control);
  _controls_changed = true;
  show(control, is_visible());
  // Returns the new count; the first control added returns 1.
  return int(_controls.size());
}

int CtrlGroupItem::push_back_group(CtrlGroupNodeInterface& group) {
  _groups.push_back(&group);
  _groups_changed = true;
  group.set_parent(this);
  show(group, is_visible());
  return int(_groups.size());
}

int CtrlGroupItem::remove_control(ControlInterface* control_ptr) {
  auto it = std::find(_controls.begin(), _controls.end(), control_ptr);
  if (it == _controls.end()) return -1;
  return remove_control_at(int(it - _controls.begin()));
}

int CtrlGroupItem::remove_control_at(int index) {
  if (index < 0 || index >= int(_controls.size())) return -1;
  ControlInterface* control_ptr = _controls[index];
  // The control is hidden while still attached, so anything it sends up while hiding still reaches
  // the group.
  show(*control_ptr, false);
  control_ptr->clear_parent();
  _controls.erase(_controls.begin() + index);
  _controls_changed = true;
  return 0;
}

int CtrlGroupItem::remove_group(CtrlGroupNodeInterface* group_ptr) {
  auto it = std::find(_groups.begin(), _groups.end(), group_ptr);
  if (it == _groups.end()) return -1;
  show(*group_ptr, false);
  _groups.erase(it);
  _groups_changed = true;
  update_position();
  return 0;
}

void CtrlGroupItem::refresh_all() {
  if (!is_visible()) return;
  _controls_changed = false;
  for (size_t i = 0; i < _controls.size(); ++i) {
    _controls[i]->refresh();
    // Stops if a refresh changed the list.
    if (_controls_changed) break;
  }
  _groups_changed = false;
  for (size_t i = 0; i < _groups.size(); ++i) {
    _groups[i]->refresh_all();
    if (_groups_changed) break;
  }
}

void CtrlGroupItem::set_position(const Point& p) {
  store_position(p);
  for (CtrlGroupNodeInterface* group_ptr : _groups) group_ptr->set_position(p);
  for (ControlInterface* control_ptr : _controls)
    control_ptr->set_absolute_position(p + control_ptr->get_relative_position());
}

bool CtrlGroupItem::concerns(ControlInterface& control, const Rect& area) const {
  // A zero-size area is a point query answered by the control's own test, which may be a custom
  // shape; otherwise the box is placed at the group position plus the relative position and tested
  // for overlap.
  if (area.get_x1() == area.get_x2() && area.get_y1() == area.get_y2()) return control.is_inside(area.top_left());
  const Rect box = Rect::offset(control.get_bounding_box(), get_position() + control.get_relative_position());
  return overlap(box, area);
}

int32_t CtrlGroupItem::handle_graphic_message(MessageInterface& msg) {
  auto* down_ptr = dynamic_cast<MessageDown*>(&msg);
  if (!down_ptr) return 0;
  if (dynamic_cast<MouseMessage*>(&msg)) return dispatch_mouse(msg, down_ptr->get_area());
  return dispatch_down(msg, down_ptr->get_area());
}

int32_t CtrlGroupItem::dispatch_down(MessageInterface& msg, const Rect& area) {
  int32_t result = 0;
  _groups_changed = false;
  for (size_t i = 0; i < _groups.size(); ++i) {
    result = _groups[i]->handle_message(msg);
    if (result != 0 || _groups_changed) break;
  }
  // Controls are reached only when no subgroup returned a nonzero result, meaning handled.
  if (_controls.empty() || result != 0) return result;
  _controls_changed = false;
  for (size_t i = 0; i < _controls.size(); ++i) {
    if (!concerns(*_controls[i], area)) continue;
    result = _controls[i]->handle_message(msg);
    if (result != 0 || _controls_changed) break;
  }
  return result;
}

int32_t CtrlGroupItem::dispatch_mouse(MessageInterface& msg, const Rect& area) {
  int32_t result = 0;
  _controls_changed = false;
  // Counts down from the back, and the loop is skipped for an empty list.
  for (size_t i = _controls.size(); i-- > 0;) {
    if (!concerns(*_controls[i], area)) continue;
    result = _controls[i]->handle_message(msg);
    if (result != 0) return result;
    if (_controls_changed) break;
  }
  _groups_changed = false;
  for (size_t i = _groups.size(); i-- > 0;) {
    result = _groups[i]->handle_message(msg);
    if (result != 0 || _groups_changed) break;
  }
  return result;
}

}  // namespace pengui
