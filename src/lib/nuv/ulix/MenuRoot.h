// The root of the menu model: it says whether the model is being
// synchronised with the native menu, and calls the before and after
// delegates around every command.
#pragma once

#include "nuv/ulix/MenuContainer.h"
#include "nuv/util/Delegate.h"

namespace nuv::ulix {

class MenuRoot : public MenuContainer {
 public:
  bool is_synchronising() const override { return _synchronising; }
  void notify_before_action() override { _before_action.call(); }
  void notify_after_action() override { _after_action.call(); }

  void set_synchronising(bool synchronising) { _synchronising = synchronising; }
  void set_before_action(const util::Delegate& d) { _before_action = d; }
  void set_after_action(const util::Delegate& d) { _after_action = d; }

 private:
  bool _synchronising = false;
  util::Delegate _before_action;
  util::Delegate _after_action;
};

}  // namespace nuv::ulix
