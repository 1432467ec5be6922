/*
 * Turns each value the control reports into the parameter's display text and writes it into the
 * partner's text box.
 */
#include "NumValListener.h"

#include "NumValTbListener.h"
#include "mppi/NormalizedParamInterface.h"
#include "pengui/TextBox.h"

double NumValListener::filter_value(double value, int) {
  auto* box_ptr = _partner_ptr ? dynamic_cast<pengui::TextBox*>(_partner_ptr->get_control()) : nullptr;
  mppi::NormalizedParamInterface* param_ptr = get_param();
  // Without a partner, a partner whose control is no text box, or a parameter, the field stays as
  // it is.
  if (!box_ptr || !param_ptr) return value;
  const double nat = param_ptr->conv_nrm_to_nat(static_cast<float>(value));
  char text[128] = {};
  param_ptr->conv_nat_to_str(nat, text, int(sizeof(text)));
  box_ptr->set_text(text);
  return value;
}
