/*
 * On event 2 only, reads this listener's own text box, parses the text with the partner's
 * parameter and sets the partner's control to the matching normalized value. In TalGuiMain::init's
 * pairing, that control's listener is the partner, which can then rewrite the field.
 */
#include "NumValTbListener.h"

#include "NumValListener.h"
#include "mppi/NormalizedParamInterface.h"
#include "pengui/TextBox.h"

void NumValTbListener::on_event(int event, const pengui::MessageInterface*) {
  if (event != 2 || !_partner_ptr) return;
  auto* box_ptr = dynamic_cast<pengui::TextBox*>(get_control());
  mppi::NormalizedParamInterface* param_ptr = _partner_ptr->get_param();
  pengui::ControlInterface* control_ptr = _partner_ptr->get_control();
  if (!box_ptr || !param_ptr || !control_ptr) return;
  bool ok = false;
  const double nat = param_ptr->conv_str_to_nat(box_ptr->get_text(), &ok);
  // A text that does not parse leaves the control and the field untouched.
  if (!ok) return;
  const float nrm = param_ptr->conv_nat_to_nrm(nat);
  control_ptr->set_value_by_user(static_cast<double>(nrm), 200);
}
