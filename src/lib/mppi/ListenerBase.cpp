/*
 * Forwards each gesture step and user value to the host adapter under the listener's parameter
 * index, with the gesture's code as source. With no host set, gestures are refused and values pass
 * through without reaching anyone.
 */
#include "mppi/ListenerBase.h"

#include "mppi/HostGuiInterface.h"
#include "mppi/NormalizedParamInterface.h"
#include "pengui/ControlInterface.h"

namespace mppi {

bool ListenerBase::may_begin_gesture(int code) {
  return _host_ptr && _host_ptr->can_change_param(_param_index, code);
}

bool ListenerBase::on_begin_gesture(int code) { return _host_ptr && _host_ptr->lock_param(_param_index, code); }

void ListenerBase::on_end_gesture(int code) {
  if (_host_ptr) _host_ptr->unlock_param(_param_index, code);
}

double ListenerBase::filter_user_value(double value, int code) {
  // The host's answer is ignored, and the value comes back unchanged either way.
  if (_host_ptr) _host_ptr->set_param_and_notify(_param_index, static_cast<float>(value), code);
  return value;
}

void ListenerBase::set_param(int index, NormalizedParamInterface* param_ptr) {
  _param_index = index;
  _param_ptr = param_ptr;
}

void ListenerBase::update_control() {
  pengui::ControlInterface* control_ptr = get_control();
  // Does nothing until both a control and a parameter are set. The normalised float is widened to
  // double.
  if (control_ptr && _param_ptr) control_ptr->set_value(static_cast<double>(_param_ptr->get_nrm_val()), 1);
}

}  // namespace mppi
