// What a control calls at fixed points: selection, the start and end of a
// gesture, every value change (where a listener may refuse or reshape the
// value), control events, and around every message the control handles.
// Controls do not know what their value means; their listeners do. GUI thread.
//
// Order of a change by the user, for listeners L1 .. Ln: L1..Ln
// may_begin_gesture (stopping at the first false), L1..Ln filter_user_value,
// L1..Ln filter_value, then the value is stored. A change from outside uses
// filter_set_value in place of filter_user_value.
#pragma once

#include <cstdint>

namespace pengui {

class ControlInterface;
class MessageInterface;

class EventListenerInterface {
 public:
  virtual ~EventListenerInterface() = default;
  virtual void on_selected() = 0;
  virtual void on_deselected() = 0;
  virtual bool may_begin_gesture(int code) = 0;
  virtual bool on_begin_gesture(int code) = 0;
  virtual void on_end_gesture(int code) = 0;
  virtual double filter_value(double value, int code) = 0;
  virtual double filter_user_value(double value, int code) = 0;
  virtual double filter_set_value(double value, int code) = 0;
  // Events: 0 push-button press, 1 click on a fixed text box, 2 text typed.
  virtual void on_event(int event, const MessageInterface* msg_ptr) = 0;
  // Not called by the toolkit.
  virtual double filter_extra_a(double value, int code) = 0;
  virtual double filter_extra_b(double value, int code) = 0;
  virtual void on_message_begin(const MessageInterface& msg) = 0;
  virtual void on_message_end(const MessageInterface& msg) = 0;
  virtual void set_control(ControlInterface* control_ptr) = 0;
  virtual ControlInterface* get_control() = 0;
};

}  // namespace pengui
