// A text label; its text is given once, at creation. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetLabel : public WidgetBase {
 public:
  WidgetLabel();
  ~WidgetLabel() override;

  void show() override;
  virtual void set_font(const std::string& font_name, int font_size);
  virtual void set_bounds(int x, int y, int width, int height);
  virtual void set_text(const std::string& text);
 protected:
  void build() override;
};

}  // namespace nuv::pinst
