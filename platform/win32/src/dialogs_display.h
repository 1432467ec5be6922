// Dialogs on the display of the thread's windows (see dialogs_display.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "win32/dialog_requests.h"

namespace win32::dialogs {

// The box drawn by the presenter; false when the thread's windows are all
// headless (the answer is then someone else's to give).
bool display_box(HWND owner, const std::string& title, const std::string& text,
                 const std::vector<std::pair<int, std::string>>& buttons, int default_answer, int escape_answer,
                 int* answer);

enum class FileDialogResult { kChosen, kCancelled, kFailed, kMissing, kNoDisplay };
// zenity's file chooser: kChosen with its answer, the host path the user
// chose (or, where it could not print the name, what it printed instead);
// kMissing when zenity cannot be started.
FileDialogResult zenity_file_dialog(HWND owner, const win32::FileDialogRequest& request, std::string* file);

// zenity's folder chooser, opened on `proposed` (a Windows or host path):
// kChosen with its answer, as for a file.
FileDialogResult zenity_folder_dialog(HWND owner, const std::string& title, const std::string& proposed,
                                      std::string* folder);

// The presenter's own one-line path dialog, for where zenity is missing:
// kChosen with the path as typed.
FileDialogResult line_file_dialog(HWND owner, const win32::FileDialogRequest& request, std::string* file);

}  // namespace win32::dialogs
