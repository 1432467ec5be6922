// Portable functions on path texts ('/' and '\' both separate), and the
// creation of a whole chain of folders.
//
//   std::string folder, name;
//   nuv::util::FileOp::split_dir_and_name(folder, name, "C:/a/b.txt");   // "C:/a/", "b.txt"
//   nuv::sys::FileRefSPtr dir = nuv::util::FileOp::create_dir_and_enter("C:\\x\\y\\z");
#pragma once

#include <string>
#include <vector>

#include "nuv/sys/FileRef.h"

namespace nuv::util::FileOp {

// The folder keeps its trailing separator; a path without one is all name.
void split_dir_and_name(std::string& dir, std::string& name, const std::string& path);
// Never shorter than one character ("/" stays "/"); "" stays "".
std::string remove_trailing_separators(const std::string& path);
// One element per separator-delimited part, empty ones included.
void split_path_elements(std::vector<std::string>& elements, const std::string& path);
// The path as the system reads it by name, in its own form: '\' between the
// elements, no empty or "." one, each ".." taking back the element before it
// and one at the root staying there (the root is its own parent), no
// trailing separator but the root's own ("C:\", "\", "\\server\share").
// A relative path keeps the ".." it cannot take back.
std::string plain_path(const std::string& path);
// Creates every missing folder of the path; the last one's reference, or
// null (logged). Exceptions of FileRefOp::mkdir pass to the caller.
sys::FileRefSPtr create_dir_and_enter(std::string path);

}  // namespace nuv::util::FileOp
