/*
 * Hands out item ids from a process-wide atomic counter, copies an item's state but never its id
 * on assignment, and links a listener back to its item.
 */
#include "pengui/MenuItem.h"

#include <atomic>

#include "pengui/MenuListenerInterface.h"

namespace pengui {

int32_t MenuItem::MenuIdGenerator::next() {
  static std::atomic<int32_t> counter{0};
  return ++counter;
}

MenuItem& MenuItem::operator=(const MenuItem& other) {
  MenuNodeInterface::operator=(other);
  _listener_ptr = other._listener_ptr;
  _grayed = other._grayed;
  _enabled = other._enabled;
  _checked = other._checked;
  return *this;
}

void MenuItem::set_listener(MenuListenerInterface* listener_ptr) {
  if (listener_ptr) listener_ptr->set_menu_item(this);
  _listener_ptr = listener_ptr;
}

}  // namespace pengui
