// The listener of a number field: a text the user typed and confirmed sets
// the partner's parameter through the partner's control, exactly as a drag
// of that control would (code 200). A text that does not read as a value
// changes nothing. GUI thread.
#pragma once

#include "mppi/ListenerBase.h"

class NumValListener;

class NumValTbListener : public mppi::ListenerBase {
 public:
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;
  void set_partner(NumValListener* partner_ptr) { _partner_ptr = partner_ptr; }
  NumValListener* get_partner() const { return _partner_ptr; }

 private:
  NumValListener* _partner_ptr = nullptr;
};
