// The user's home folder and the XDG base folders below it, resolved in one
// place so that every special folder, the trash, the registry's files, the
// menu entries and the emulated drive agree on where they lie.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// HOME when it is an absolute path; otherwise (unset, empty or relative, as
// a service or a cleaned environment leaves it) the home of the user's
// account entry, as the desktop conventions read it. Empty when neither
// names an absolute folder: the caller fails rather than use another one.
std::string home_folder();

// The path of `below` (relative, "" for the home itself) in the home
// folder: joined with one separator whatever the home ends with, so a home
// at the root ("/") names "/.vst", never "//.vst". Empty when there is no
// home folder.
std::string in_home(std::string_view below);

// An XDG base folder: the variable when it holds an absolute path (the
// conventions ignore a relative one), else `below_home` in the home folder.
// Empty when there is no home folder to be below.
std::string xdg_base_folder(const char* variable, const char* below_home);

}  // namespace win32
