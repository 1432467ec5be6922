// A text label; its text is given once, at creation. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetLabel : public WidgetBase {
 public:
  virtual void set_font(const std::string& font_name, int font_size) = 0;
  virtual void set_bounds(int x, int y, int width, int height) = 0;
  virtual void set_text(const std::string& text) = 0;
};

}  // namespace nuv::pinst
