// Folders as the program's user reads and types them. Outside the emulated
// world (VELBRIN_WORLD unset) the user is on Linux and reads Linux paths;
// inside it, paths are shown and taken as the system writes them.
#pragma once

#include <string>

namespace win32 {

// A folder as the user reads it: outside the emulated world a drive path
// ("Z:\home\me\.vst", "C:\...") is the Linux path it names; inside it,
// and for any other text, the text as it is.
std::string path_for_user(const std::string& windows_path);
// A folder as the user typed it, in the system's form: an absolute Linux
// path becomes the drive path it is, and outside the world a leading "~/"
// (or "~" alone) is the home folder first; any other text stays as it is.
// A Linux path that the drive path would not carry back unchanged (a name
// holding '\', which separates there) stays the Linux path: no drive path
// stands for another folder.
std::string path_from_user(const std::string& text);
// Outside the emulated world, why the folders in the user's home (the
// special folders, the proposed plug-in folder, the log's folder) cannot be
// named in the system's form, in words for the user: no home is known, or a
// name in its path holds '\' or is not UTF-8. Empty when they can.
std::string home_fault_text();

}  // namespace win32
