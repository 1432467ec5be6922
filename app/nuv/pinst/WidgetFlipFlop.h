// A skinned toggle that signals its clicks and whose state the script sets.
// GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetFlipFlop : public WidgetBase {
 public:
  WidgetFlipFlop();
  ~WidgetFlipFlop() override;

  void show() override;
  virtual void load_skins(const std::string& path);
  virtual void set_position(int x, int y);
  virtual void set_state(bool on);
 protected:
  void build() override;
};

}  // namespace nuv::pinst
