// A handle on the standard delegate of the menu item with a standard id:
// binding sets the item's standard delegate, unbinding (or destroying the
// link) clears it again; the item's action is left alone.
#pragma once

#include "nuv/util/Delegate.h"

namespace nuv::ulix {

class MenuStdIdLink {
 public:
  MenuStdIdLink() = default;
  MenuStdIdLink(const MenuStdIdLink&) = delete;
  MenuStdIdLink& operator=(const MenuStdIdLink&) = delete;
  virtual ~MenuStdIdLink();

  // Unbinds what was bound, then binds the delegate to the item with that
  // standard id under the menu bar's root; false (and logged) when there
  // is none.
  bool bind(int std_id, const util::Delegate& std_delegate);
  void unbind();
  int get_id() const { return _id; }

 private:
  int _id = 0;
};

}  // namespace nuv::ulix
