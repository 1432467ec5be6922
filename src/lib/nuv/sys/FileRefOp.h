// File-system operations on file references: creating a folder, finding a
// child or the parent, deleting an item or a whole tree, moving, copying
// and listing. Every item made or found comes back as a new reference
// (null: no such item).
//
//   nuv::sys::FileRefSPtr dir = nuv::sys::FileRefOp::mkdir(*parent, "Velbrin VST2");
//   nuv::sys::FileRefSPtr moved = nuv::sys::FileRefOp::mv(*temporary, *dir, "readme.txt");
//
// Links are never followed out of a tree: a listing shows a link to a
// folder as an item without descending into it, and deleting a tree
// deletes such a link, not what it points to.
#pragma once

#include <list>
#include <string>

#include "nuv/sys/FileRef.h"

namespace nuv::sys::FileRefOp {

// Throws std::runtime_error when the parent is no folder or the folder
// cannot be made; an existing one is fine.
FileRefSPtr mkdir(const FileRef& parent, const std::string& name);
FileRefSPtr get_child(const FileRef& dir, const std::string& name);
FileRefSPtr get_parent(const FileRefSPtr& ref);
// get_parent applied `levels` times, at least once, stopping at null.
FileRefSPtr get_ancestor(const FileRefSPtr& ref, int levels);

// Deletes a file, or an empty folder; throws on failure.
void rm(const FileRef& ref);
// Deletes a folder with everything below it, or a file; throws at the first
// item that cannot be deleted (what went before stays deleted).
void rm_rec(const FileRef& ref);

// Into the destination folder under the new name, replacing an existing
// item; null (logged) on failure. A move across file systems copies.
FileRefSPtr mv(const FileRef& source, const FileRef& dest_dir, const std::string& name);
FileRefSPtr cp(const FileRef& source, const FileRef& dest_dir, const std::string& name);

// The items of a folder (ls) or of its whole tree (ls_rec, each folder
// before its contents), in the order the system gives them; throws on
// failure, keeping what was listed before.
void ls(std::list<FileRef>& items, const FileRef& dir);
void ls_rec(std::list<FileRef>& items, const FileRef& dir);

}  // namespace nuv::sys::FileRefOp
