// The application's one menu model (a singleton) and its commit.
//
//   auto& root = nuv::ulix::MenuBar::use_instance().get_root();
//   nuv::ulix::MenuItem* edit = root.insert_item(root.end());
//   edit->set_title("Edit");
//   nuv::ulix::MenuItem* copy = edit->insert_item(edit->end());
//   copy->set_title("Copy");
//   copy->set_id(nuv::ulix::MenuItem::StdId_COPY);
//   nuv::ulix::MenuBar::use_instance().update();   // rebuilds menu and accelerators
#pragma once

#include "nuv/ulix/MenuRoot.h"
#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class MenuBar : public util::SingletonBase<MenuBar> {
 public:
  ~MenuBar() override = default;

  MenuRoot& get_root() { return _root; }
  // Rebuilds the native menu from the model, then makes removals final.
  void update();

 private:
  friend class util::SingletonBase<MenuBar>;
  MenuBar() = default;

  MenuRoot _root;
};

}  // namespace nuv::ulix
