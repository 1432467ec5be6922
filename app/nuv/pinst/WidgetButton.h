// A skinned push button that signals its clicks. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetButton : public WidgetBase {
 public:
  virtual void load_skins(const std::string& path) = 0;
  virtual void set_position(int x, int y) = 0;
};

}  // namespace nuv::pinst
