// A skinned progress bar with a glow; the install's progress reaches the
// last one created. GUI thread only.
#pragma once

#include <string>

#include "WidgetBase.h"

namespace nuv::pinst {

class WidgetProgress : public WidgetBase {
 public:
  WidgetProgress();
  ~WidgetProgress() override;

  void show() override;
  virtual void set_skin(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                        int sprung_height);
  virtual void set_bounds(int x, int y, int width, int height);
  // 0 to 1.
  virtual void set_value(float fraction);
  virtual void stop_glowing();
 protected:
  void build() override;
};

}  // namespace nuv::pinst
