// A node of the control-group tree (a group of controls, or a split of
// groups). Virtual on the node base, so a split shares one node part with it.
#pragma once

#include "pengui/SPTreeNodeInterface.h"

namespace pengui {

class CtrlGroupNodeInterface : public virtual SPTreeNodeInterface {
 public:
  // Redraws every control below the node; nothing by default.
  virtual void refresh_all() {}
};

}  // namespace pengui
