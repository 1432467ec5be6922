// A picture placed in the current window, its skin loaded from a script path.
// GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetImage : public WidgetBase {
 public:
  WidgetImage();
  ~WidgetImage() override;

  void show() override;
  virtual void set_image(const std::string& path);
  virtual void set_position(int x, int y);
 protected:
  void build() override;
};

}  // namespace nuv::pinst
