// A skinned push button that signals its clicks. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetButton : public WidgetBase {
 public:
  WidgetButton();
  ~WidgetButton() override;

  void show() override;
  virtual void load_skins(const std::string& path);
  virtual void set_position(int x, int y);
 protected:
  void build() override;
};

}  // namespace nuv::pinst
