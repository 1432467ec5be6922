// A split in the control-group tree: its children are groups or splits.
#pragma once

#include "pengui/CtrlGroupNodeInterface.h"
#include "pengui/SPTreeSplit.h"

namespace pengui {

class CtrlGroupSplit : public CtrlGroupNodeInterface, public SPTreeSplit {
 public:
  CtrlGroupSplit() = default;
  explicit CtrlGroupSplit(int orientation) : SPTreeSplit(orientation) {}
};

}  // namespace pengui
