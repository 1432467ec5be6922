// The listener of a parameter control that has a number field: every value
// the control takes, from the mouse, a typed text or the host, rewrites the
// field with the parameter's display text. GUI thread.
#pragma once

#include "mppi/ListenerBase.h"

class NumValTbListener;

class NumValListener : public mppi::ListenerBase {
 public:
  double filter_value(double value, int code) override;
  void set_partner(NumValTbListener* partner_ptr) { _partner_ptr = partner_ptr; }
  NumValTbListener* get_partner() const { return _partner_ptr; }

 private:
  NumValTbListener* _partner_ptr = nullptr;
};
