/*
 * Ties a parameter table entry's control to its listener, forwards host values to the control and
 * refreshes the control from the listener's parameter.
 */
#include "mppi/MetaControl.h"

#include "mppi/ListenerBase.h"
#include "mppi/NormalizedParamInterface.h"
#include "pengui/ControlInterface.h"

namespace mppi {

void MetaControl::bind(pengui::ControlInterface* control_ptr, ListenerBase* listener_ptr) {
  _control_ptr = control_ptr;
  _listener_ptr = listener_ptr;
  // The listener is set only when it is not already the control's listener, so binding the same
  // pair again leaves the control untouched.
  if (control_ptr && control_ptr->get_listener() != listener_ptr) control_ptr->set_listener(listener_ptr);
}

bool MetaControl::set_value(double value, int code) { return _control_ptr && _control_ptr->set_value(value, code); }

void MetaControl::update_from_param() {
  NormalizedParamInterface* param_ptr = get_param();
  // The normalised value goes out with code 1; without a control or a parameter nothing happens.
  if (_control_ptr && param_ptr) _control_ptr->set_value(static_cast<double>(param_ptr->get_nrm_val()), 1);
}

NormalizedParamInterface* MetaControl::get_param() const { return _listener_ptr ? _listener_ptr->get_param() : nullptr; }

}  // namespace mppi
