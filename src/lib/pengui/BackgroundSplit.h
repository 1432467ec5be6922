// A split in the background tree: its children are pictures or splits.
#pragma once

#include "pengui/BackgroundNodeInterface.h"
#include "pengui/SPTreeSplit.h"

namespace pengui {

class BackgroundSplit : public BackgroundNodeInterface, public SPTreeSplit {
 public:
  BackgroundSplit() = default;
  explicit BackgroundSplit(int orientation) : SPTreeSplit(orientation) {}
};

}  // namespace pengui
