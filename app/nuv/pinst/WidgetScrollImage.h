// A picture larger than its view, scrolled with the wheel and a skinned
// scroll bar (the licence text). GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetScrollImage : public WidgetBase {
 public:
  WidgetScrollImage();
  ~WidgetScrollImage() override;

  void show() override;
  virtual void set_content(const std::string& path, const std::string& scroll_path, int sb_sprung_x,
                           int sb_sprung_y, int sb_sprung_w, int sb_sprung_h);
  virtual void set_bounds(int x, int y, int width, int height, int sb_width);
 protected:
  void build() override;
};

}  // namespace nuv::pinst
