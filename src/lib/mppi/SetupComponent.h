// The second base of every setup-menu listener: the setup menu that owns
// it, through which it reaches the editor, the host and the auto-bind
// manager. The setup button's listener is here too. GUI thread.
#pragma once

#include "pengui/DefaultEventListener.h"

namespace mppi {

class SetupMgr;

class SetupComponent {
 public:
  SetupComponent() = default;
  SetupComponent(const SetupComponent&) = default;
  SetupComponent& operator=(const SetupComponent&) = default;
  virtual ~SetupComponent() = default;

  void set_mgr(SetupMgr* mgr_ptr) { _mgr_ptr = mgr_ptr; }
  SetupMgr* use_mgr() const { return _mgr_ptr; }

 private:
  SetupMgr* _mgr_ptr = nullptr;
};

// The setup button: a press shows the menu.
class SetupCtrlListener : public pengui::DefaultEventListener, public SetupComponent {
 public:
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;
};

}  // namespace mppi
