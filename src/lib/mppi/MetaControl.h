// One entry of the editor's parameter table: the control that shows a
// parameter and the listener that ties them (neither owned). The editor
// builds one per DSP parameter, in the DSP's internal order.
//
//   table[0].bind(&knob, &listener);
//   table[0].set_value(0.25, 100);     // a host value, through the control's listeners
//   table[0].update_from_param();      // the parameter's current value, code 1
#pragma once

namespace pengui {
class ControlInterface;
}

namespace mppi {

class ListenerBase;
class NormalizedParamInterface;

class MetaControl {
 public:
  MetaControl() = default;
  virtual ~MetaControl() = default;

  // The listener becomes the control's only listener unless it is already its first.
  void bind(pengui::ControlInterface* control_ptr, ListenerBase* listener_ptr);
  bool is_bound() const { return _control_ptr && _listener_ptr; }
  // False when the control refused the value (or there is no control).
  bool set_value(double value, int code);
  void update_from_param();
  NormalizedParamInterface* get_param() const;
  pengui::ControlInterface* get_control() const { return _control_ptr; }
  ListenerBase* get_listener() const { return _listener_ptr; }

 private:
  pengui::ControlInterface* _control_ptr = nullptr;
  ListenerBase* _listener_ptr = nullptr;
};

}  // namespace mppi
