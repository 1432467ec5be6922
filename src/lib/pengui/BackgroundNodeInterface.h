// A node of the background tree (a picture, or a split of pictures). Virtual
// on the node base, so a split shares one node part with it.
#pragma once

#include "pengui/SPTreeNodeInterface.h"

namespace pengui {

class BackgroundNodeInterface : public virtual SPTreeNodeInterface {};

}  // namespace pengui
