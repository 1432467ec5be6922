// A separator line between menu items.
#pragma once

#include "nuv/ulix/MenuBase.h"

namespace nuv::ulix {

class MenuSeparator : public MenuBase {
 public:
  void clear_dirty() override {}
};

}  // namespace nuv::ulix
