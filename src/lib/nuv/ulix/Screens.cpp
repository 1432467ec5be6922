/*
 * Builds the process-wide Screens once, on first use, from a temporary ScreensImpl's main area and
 * screen list.
 */
#include "nuv/ulix/Screens.h"

#include "nuv/ulix/win32/ScreensImpl.h"

namespace nuv::ulix {

Screens& Screens::use_instance() {
  static Screens screens;
  return screens;
}

Screens::Screens() : _main_area(ScreensImpl().get_main_screen()) { ScreensImpl().get_screens(_screen_list); }

}  // namespace nuv::ulix
