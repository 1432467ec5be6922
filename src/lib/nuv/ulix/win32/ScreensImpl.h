// The Windows back end of the screen list: the metrics as they are now. Only
// the primary display is reported.
#pragma once

#include <list>

#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class ScreensImpl {
 public:
  virtual ~ScreensImpl() = default;

  // The client area of a full-screen window on the primary display.
  wexa::Rect get_main_screen() const;
  // Appends the primary display's rectangle.
  void get_screens(std::list<wexa::Rect>& screens) const;
};

}  // namespace nuv::ulix
