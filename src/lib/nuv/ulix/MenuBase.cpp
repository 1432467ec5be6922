/*
 * Forwards synchronising queries and action notifications up the parent chain; a node without a
 * parent answers false and drops notifications.
 */
#include "nuv/ulix/MenuBase.h"

#include "nuv/ulix/MenuContainer.h"

namespace nuv::ulix {

bool MenuBase::is_synchronising() const { return _parent && _parent->is_synchronising(); }

void MenuBase::notify_before_action() {
  if (_parent) _parent->notify_before_action();
}

void MenuBase::notify_after_action() {
  if (_parent) _parent->notify_after_action();
}

}  // namespace nuv::ulix
