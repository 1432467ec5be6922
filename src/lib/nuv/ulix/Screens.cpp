#include "nuv/ulix/Screens.h"

#include <windows.h>

namespace nuv::ulix {

Screens& Screens::use_instance() {
  static Screens screens;
  return screens;
}

Screens::Screens()
    : _main_area(0, 0, static_cast<float>(GetSystemMetrics(SM_CXFULLSCREEN)),
                 static_cast<float>(GetSystemMetrics(SM_CYFULLSCREEN))) {
  _screen_list.emplace_back(0, 0, static_cast<float>(GetSystemMetrics(SM_CXSCREEN)),
                            static_cast<float>(GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace nuv::ulix
