// A listener that takes every value unchanged and never refuses a gesture:
// the base of the editor's listeners, which override what they care about.
// An optional misc manager (not owned) sees each value that reaches
// filter_value and each message.
//
//   class MyListener : public pengui::DefaultEventListener {
//     double filter_value(double v, int code) override { return std::min(v, 0.8); }
//   };
#pragma once

#include "pengui/EventListenerInterface.h"

namespace pengui {

class MiscMgrInterface;

class DefaultEventListener : public EventListenerInterface {
 public:
  void on_selected() override {}
  void on_deselected() override {}
  bool may_begin_gesture(int) override { return true; }
  bool on_begin_gesture(int) override { return true; }
  void on_end_gesture(int) override {}
  double filter_value(double value, int code) override;
  double filter_user_value(double value, int) override { return value; }
  double filter_set_value(double value, int) override { return value; }
  void on_event(int, const MessageInterface*) override {}
  double filter_extra_a(double value, int) override { return value; }
  double filter_extra_b(double value, int) override { return value; }
  void on_message_begin(const MessageInterface& msg) override;
  void on_message_end(const MessageInterface& msg) override;
  void set_control(ControlInterface* control_ptr) override { _control_ptr = control_ptr; }
  ControlInterface* get_control() override { return _control_ptr; }

  // Also makes this listener the manager's.
  void set_misc_mgr(MiscMgrInterface* mgr_ptr);

 private:
  ControlInterface* _control_ptr = nullptr;
  MiscMgrInterface* _misc_mgr_ptr = nullptr;
};

}  // namespace pengui
