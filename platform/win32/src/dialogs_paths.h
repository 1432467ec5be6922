// Paths a user on Linux gives a chooser (zenity's, the one-line dialog, the
// terminal, or a test acting as that user) are taken into the Windows form
// once, here, or refused with a box that says why.
#pragma once

#include <windows.h>

#include <string>

#include "stand_in.h"

namespace win32::dialogs {

// The box's words for a host path the Windows form cannot take.
std::string refusal_text(const std::string& host_path, HostPathFault fault);

// The Windows form of a chosen host path. False, after a box titled `title`
// and owned by `owner` has told the user why, when the answer is no
// absolute path (zenity prints "(null)" for a name that is not UTF-8) or
// that form would name another file or folder; the chooser then asks
// again.
bool take_chosen_path(HWND owner, const std::string& title, const std::string& host_path, std::string* windows_path);

}  // namespace win32::dialogs
