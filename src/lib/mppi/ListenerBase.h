// The listener that ties a toolkit control to a plug-in parameter: a gesture
// asks the host's priority list (may_begin_gesture), claims the parameter
// (on_begin_gesture) and frees it (on_end_gesture); each value the user gives
// goes to the host with set_param_and_notify. Values from outside pass
// through unchanged. Runs on the thread that drives the control (the
// editor's GUI thread). No lock.
//
//   listener.set_param(0, &dsp.use_param(0));
//   listener.set_param_host(host_ptr);
//   knob.set_listener(&listener);     // a drag: can_change / lock / set_param_and_notify / unlock
#pragma once

#include "pengui/DefaultEventListener.h"

namespace mppi {

class HostGuiInterface;
class MetaControl;
class NormalizedParamInterface;

class ListenerBase : public pengui::DefaultEventListener {
 public:
  bool may_begin_gesture(int code) override;
  bool on_begin_gesture(int code) override;
  void on_end_gesture(int code) override;
  double filter_user_value(double value, int code) override;

  virtual HostGuiInterface* get_param_host() const { return _host_ptr; }
  virtual void set_param_host(HostGuiInterface* host_ptr) { _host_ptr = host_ptr; }
  virtual void set_param(int index, NormalizedParamInterface* param_ptr);
  virtual NormalizedParamInterface* get_param() const { return _param_ptr; }
  virtual NormalizedParamInterface* use_param() { return _param_ptr; }
  // The control shows the parameter's current value (code 1, the lowest source).
  virtual void update_control();

  int get_param_index() const { return _param_index; }
  // The address of the editor's parameter-table pointer.
  void set_param_table(MetaControl** table_ptr_ptr) { _param_table_ptr_ptr = table_ptr_ptr; }
  MetaControl** get_param_table() const { return _param_table_ptr_ptr; }

 private:
  MetaControl** _param_table_ptr_ptr = nullptr;
  HostGuiInterface* _host_ptr = nullptr;
  int _param_index = -1;
  NormalizedParamInterface* _param_ptr = nullptr;
};

}  // namespace mppi
