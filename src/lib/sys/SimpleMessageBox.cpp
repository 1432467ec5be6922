/*
 * Maps the button set and the default-button number onto MessageBoxA style flags, and folds the
 * box's answer into 0, 1 or -1.
 */
#include "sys/SimpleMessageBox.h"

#include <windows.h>

namespace sys {

int SimpleMessageBox::show(const std::string& title, const std::string& message, int buttons, int default_button) {
  try {
    UINT style = MB_SETFOREGROUND;
    switch (buttons) {
      case kOkCancel: style |= MB_OKCANCEL; break;
      case kYesNo: style |= MB_YESNO; break;
      default: style |= MB_OK; break;
    }
    static const UINT kDefaults[4] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3, MB_DEFBUTTON4};
    // A number outside 0 to 3 adds no flag, which leaves the first button as the default.
    if (default_button >= 0 && default_button <= 3) style |= kDefaults[default_button];
    switch (MessageBoxA(GetForegroundWindow(), message.c_str(), title.c_str(), style)) {
      case IDOK:
      case IDYES: return 0;
      case IDCANCEL:
      case IDNO: return 1;
      // This also covers 0, which MessageBoxA returns when it fails.
      default: return -1;
    }
  } catch (...) {
    return -1;
  }
}

}  // namespace sys
