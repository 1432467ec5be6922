// The screen area, read once on first use and kept for the process: the
// screen rectangle and the client area of a full-screen window.
//
//   const wexa::Rect& area = nuv::ulix::Screens::use_instance().get_main_area();
#pragma once

#include <list>

#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class Screens {
 public:
  static Screens& use_instance();
  virtual ~Screens() = default;
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  const std::list<wexa::Rect>& get_screen_list() const { return _screen_list; }
  const wexa::Rect& get_main_area() const { return _main_area; }

 private:
  Screens();

  std::list<wexa::Rect> _screen_list;
  wexa::Rect _main_area;
};

}  // namespace nuv::ulix
