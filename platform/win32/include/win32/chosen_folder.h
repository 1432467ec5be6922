// Folders the user chose for a program to write into. The folder itself is
// the user's choice, links and all: it is resolved once, when it is chosen,
// and the program writes into the folder it named then, however it was
// spelled ("." and ".." are taken by name, as Windows takes them; doubled
// and trailing separators, or a link, name the same folder). Below it every name
// is the program's own, and another local user who may write there must not
// be able to turn a write elsewhere: the stand-in's path-taking file
// operations (folders made, files created, moved, recycled, deleted, rights
// granted) reach an item below a chosen folder one folder at a time from a
// descriptor of the chosen one, with no link followed, not even the item's
// own name. A path that leads into a chosen folder by another way (a link
// above it) is refused. The program's own places (its settings, data and
// emulated world) are never confined by a chosen folder that holds them.
// Paths below no chosen folder behave as Windows has them.
#pragma once

#include <string>

namespace win32 {

// Chooses `folder` (a path in the system's form, or a host path) under
// `key`; a later choice under the same key replaces it, and an empty folder
// forgets it. Where chosen folders nest, the deepest one that holds a path
// is where that path's choice ends.
void choose_folder(const std::string& key, const std::string& folder);

}  // namespace win32
