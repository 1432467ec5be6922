/*
 * Reads the primary display's metrics anew on every call, so results follow resolution changes
 * with no cached state.
 */
#include "nuv/ulix/win32/ScreensImpl.h"

#include <windows.h>

namespace nuv::ulix {

wexa::Rect ScreensImpl::get_main_screen() const {
  return wexa::Rect(0, 0, static_cast<float>(GetSystemMetrics(SM_CXFULLSCREEN)),
                    static_cast<float>(GetSystemMetrics(SM_CYFULLSCREEN)));
}

void ScreensImpl::get_screens(std::list<wexa::Rect>& screens) const {
  // Appends without clearing, so the caller's earlier entries stay.
  screens.emplace_back(0, 0, static_cast<float>(GetSystemMetrics(SM_CXSCREEN)),
                       static_cast<float>(GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace nuv::ulix
