/*
 * Commits the root model to the native menu, flagging it as synchronising during the rebuild.
 */
#include "nuv/ulix/MenuBar.h"

#include "nuv/ulix/win32/MenuBarImpl.h"

namespace nuv::ulix {

void MenuBar::update() {
  _root.set_synchronising(true);
  MenuBarImpl::use_instance().rebuild(_root);
  _root.set_synchronising(false);
  // Cleared only after the rebuild, so the back end still sees added and removed entries.
  _root.clear_dirty();
}

}  // namespace nuv::ulix
