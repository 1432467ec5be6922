#include "dialogs_paths.h"

namespace win32::dialogs {

std::string refusal_text(const std::string& host_path, HostPathFault fault) {
  std::string why;
  switch (fault) {
    case HostPathFault::kBackslash:
      why = "A name in this path holds a backslash (\\), which would be read as a folder separator and lead to "
            "another place. Please choose a name without a backslash.";
      break;
    case HostPathFault::kNotUtf8:
      why = "A name in this path is not valid UTF-8 text, so it cannot be used. Please choose another name.";
      break;
    default:
      why = "This path cannot be used as it is. Please choose another one.";
      break;
  }
  // The box shows a name that is not UTF-8 with a replacement character.
  return ansi_to_utf8(host_path) + "\n\n" + why;
}

ChosenPath take_chosen_path(HWND owner, const std::string& title, const std::string& host_path,
                            std::string* windows_path) {
  std::string text;
  // Every chooser answers with an absolute path: anything else is what it
  // printed for a name it could not print, and never taken for a name.
  if (host_path.empty() || host_path[0] != '/') {
    text = "The chooser's answer cannot be read as a path, so it was not taken. A name that is not valid UTF-8 "
           "text cannot be chosen. Please choose another name.";
  } else if (const HostPathFault fault = fault_of_host_path(host_path); fault != HostPathFault::kNone) {
    text = refusal_text(host_path, fault);
  } else {
    *windows_path = to_windows_path(host_path);
    return ChosenPath::kTaken;
  }
  // Only OK chooses again: a box that failed leaves the chooser too.
  const int answer =
      MessageBoxA(owner, text.c_str(), title.empty() ? "Error" : title.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION);
  return answer == IDOK ? ChosenPath::kChooseAgain : ChosenPath::kCancelled;
}

}  // namespace win32::dialogs
