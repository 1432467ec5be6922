// The editor's second face: the setup menu it owns, for the framework parts
// that need to reach it (the menu is built with the editor).
#pragma once

namespace mppi {

class SetupMgr;

class GuiSetupInterface {
 public:
  virtual ~GuiSetupInterface() = default;
  virtual SetupMgr& use_setup_mgr() = 0;
};

}  // namespace mppi
