// An invisible rectangle of the current window that signals clicks.
// GUI thread only.
#pragma once

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetClickZone : public WidgetBase {
 public:
  WidgetClickZone();
  ~WidgetClickZone() override;

  void show() override;
  virtual void set_bounds(int x, int y, int width, int height);
 protected:
  void build() override;
};

}  // namespace nuv::pinst
