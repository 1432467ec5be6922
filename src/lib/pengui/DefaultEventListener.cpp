/*
 * Passes every value back unchanged and forwards values and message begins and ends to the misc
 * manager when one is set; with none they are dropped.
 */
#include "pengui/DefaultEventListener.h"

#include "pengui/MiscMgrInterface.h"

namespace pengui {

double DefaultEventListener::filter_value(double value, int code) {
  if (_misc_mgr_ptr) _misc_mgr_ptr->on_value(value, code);
  return value;
}

void DefaultEventListener::on_message_begin(const MessageInterface& msg) {
  if (_misc_mgr_ptr) _misc_mgr_ptr->on_message_begin(msg);
}

void DefaultEventListener::on_message_end(const MessageInterface& msg) {
  if (_misc_mgr_ptr) _misc_mgr_ptr->on_message_end(msg);
}

// Null only drops the manager.
void DefaultEventListener::set_misc_mgr(MiscMgrInterface* mgr_ptr) {
  _misc_mgr_ptr = mgr_ptr;
  if (mgr_ptr) mgr_ptr->set_listener(this);
}

}  // namespace pengui
