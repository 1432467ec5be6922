// A picture placed in the current window, its skin loaded from a script path.
// GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetImage : public WidgetBase {
 public:
  virtual void set_image(const std::string& path) = 0;
  virtual void set_position(int x, int y) = 0;
};

}  // namespace nuv::pinst
