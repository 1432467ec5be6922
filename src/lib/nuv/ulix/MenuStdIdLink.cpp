/*
 * Looks up the menu item by standard id under the menu bar's root, sets its standard delegate, and
 * keeps the id so that unbinding can look the item up again.
 */
#include "nuv/ulix/MenuStdIdLink.h"

#include "nuv/ulix/MenuBar.h"
#include "nuv/ulix/MenuItem.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

MenuStdIdLink::~MenuStdIdLink() {
  try {
    unbind();
  } catch (...) {
    // The menu bar may already be gone at exit.
  }
}

bool MenuStdIdLink::bind(int std_id, const util::Delegate& std_delegate) {
  unbind();
  MenuItem* item = MenuBar::use_instance().get_root().find_item(std_id);
  if (!item) {
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "cannot find menu with std id %1%", std_id);
    return false;
  }
  item->bind(std_delegate);
  _id = std_id;
  return true;
}

void MenuStdIdLink::unbind() {
  // An id of 0 means nothing is bound; an item no longer found is passed over.
  if (_id == 0) return;
  if (MenuItem* item = MenuBar::use_instance().get_root().find_item(_id)) item->clear_std_delegate();
  _id = 0;
}

}  // namespace nuv::ulix
