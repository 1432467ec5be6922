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

// What became of a chosen host path: taken in its Windows form, or refused
// with a box (titled `title`, owned by `owner`) that told the user why and
// offered to choose again (OK) or to leave the chooser (Cancel, Escape, or
// a box that could not be shown). A chooser that answers no path at once,
// time after time (a broken zenity, a wrapper), must never keep the user in
// its boxes.
enum class ChosenPath { kTaken, kChooseAgain, kCancelled };

// Refused: the answer is no absolute path (zenity prints "(null)" for a
// name that is not UTF-8), or its Windows form would name another file or
// folder.
ChosenPath take_chosen_path(HWND owner, const std::string& title, const std::string& host_path,
                            std::string* windows_path);

}  // namespace win32::dialogs
