// A skinned toggle that signals its clicks and whose state the script sets.
// GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetFlipFlop : public WidgetBase {
 public:
  virtual void load_skins(const std::string& path) = 0;
  virtual void set_position(int x, int y) = 0;
  virtual void set_state(bool on) = 0;
};

}  // namespace nuv::pinst
