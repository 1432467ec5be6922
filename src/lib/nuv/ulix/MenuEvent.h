// The parameter of the menu items' delegates. A standard delegate sets
// `handled` to keep the action delegate from running.
#pragma once

namespace nuv::ulix {

class MenuItem;

class MenuEvent {
 public:
  explicit MenuEvent(MenuItem* item_) : item(item_) {}
  virtual ~MenuEvent() = default;
  MenuItem* item = nullptr;
  bool handled = false;
};

}  // namespace nuv::ulix
