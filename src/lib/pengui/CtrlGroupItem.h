// A leaf of the control-group tree: controls and nested groups (not owned),
// and the routing of messages to them. Mouse messages go to the topmost
// control under the pointer first (the last added) and on down while
// receivers answer 0; other down messages (drawing, showing) go to the nested
// groups first, then to the group's controls in adding order, so later
// controls paint over earlier ones. The first non-zero answer ends a dispatch,
// and so does a change of the list being walked.
//
//   pengui::CtrlGroupItem group;
//   group.push_back_control(knob);     // knob's parent is the group; shown as the group is
//   group.set_position(pengui::Point(20, 50));   // knob at (20, 50) + its relative position
#pragma once

#include <cstdint>
#include <vector>

#include "pengui/CtrlGroupNodeInterface.h"

namespace pengui {

class ControlInterface;

class CtrlGroupItem : public CtrlGroupNodeInterface {
 public:
  int push_back_control(ControlInterface& control);
  int push_back_group(CtrlGroupNodeInterface& group);
  // -1 when the control or group is not in the list.
  int remove_control(ControlInterface* control_ptr);
  int remove_control_at(int index);
  int remove_group(CtrlGroupNodeInterface* group_ptr);
  int get_nbr_controls() const { return int(_controls.size()); }
  int get_nbr_groups() const { return int(_groups.size()); }

  void refresh_all() override;
  void set_position(const Point& p) override;
  int32_t handle_graphic_message(MessageInterface& msg) override;

 private:
  int32_t dispatch_down(MessageInterface& msg, const Rect& area);
  int32_t dispatch_mouse(MessageInterface& msg, const Rect& area);
  bool concerns(ControlInterface& control, const Rect& area) const;

  std::vector<CtrlGroupNodeInterface*> _groups;
  std::vector<ControlInterface*> _controls;
  bool _controls_changed = false;
  bool _groups_changed = false;
};

}  // namespace pengui
