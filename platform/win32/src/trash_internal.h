// The desktop trash of the shell's file operations (shell_trash.cpp): where
// an item's trash is, found from the disk the item truly lives on and made
// without following a link, and its entries, each whole or absent (see
// trash_folder.cpp). The item is given as its folder's descriptor, its name
// in that folder and its full host path (what the entry says it was).
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace win32 {

// The errno of an item that no trash can keep: none on its disk, and the
// home trash cannot take a copy of it (a folder, or no home trash at all).
// Reported as ERROR_CANNOT_MAKE.
constexpr int kNoTrash = ENOMEDIUM;

// An opened trash folder: its "files" and "info" folders, and the folder
// itself (for the temporary names of entries being made).
struct TrashFolder {
  int root = -1, files = -1, info = -1;
  bool on_item_disk = false;    // else the item is kept there by a copy only
  TrashFolder() = default;
  ~TrashFolder();
  TrashFolder(const TrashFolder&) = delete;
  TrashFolder& operator=(const TrashFolder&) = delete;
  TrashFolder& operator=(TrashFolder&& other) noexcept;
};

// How an entry keeps its item.
enum class Kept {
  kNothing,    // only its info is made
  kAlready,    // an ended run's entry that is the item or its whole copy
  kLinked,     // a hard link of the item
  kCopied,     // a whole copy of the item
  kMovedAway,  // the item itself, renamed into the trash
};

// An entry: "files/<name>" beside "info/<name>.trashinfo". While the entry
// lives its info is held open with a lock on it (an open file description's
// lock, which the system drops when the process ends): the mark by which
// another run tells this running one's reservation from an ended run's.
struct TrashEntry {
  TrashFolder trash;
  std::string name;
  Kept kept = Kept::kNothing;
  int held = -1;          // the info, locked
  int number = 0;         // of the name: 1 is the item's own name, n its ".n"
  std::string info;       // the info's text
  std::string path_line;  // the part of it that names the item
  TrashEntry() = default;
  ~TrashEntry();
  TrashEntry(const TrashEntry&) = delete;
  TrashEntry& operator=(const TrashEntry&) = delete;
};

// Opens the trash for the item in the folder `item_dirfd`, making what is
// missing of it; 0 or an errno (kNoTrash where none can be had).
int trash_for(int item_dirfd, TrashFolder& trash);

// Reserves an entry for the item: a free name whose info (the item's path
// and the deletion date) is written whole, or the entry an ended run left
// for the same path (its info without a file: completed; or with the item
// now at its name or its whole copy: Kept::kAlready). An entry whose run
// still holds it is never taken. 0 or an errno.
int reserve_entry(int item_dirfd, const std::string& leaf, const std::string& item_path, TrashEntry& entry);

// Each way of keeping the item names it in "files" without replacing what
// is there: a name found taken (by anything that did not reserve it) moves
// the entry to the next free name.
//
// Keeps the item in its reserved entry while the item stays at its name:
// a hard link of it, else where the system refuses one (another user's
// file, no links, the trash on another disk) a whole copy of a file or a
// link. 0 or an errno (the entry still only reserved).
int keep_beside(int item_dirfd, const std::string& leaf, const struct stat& item_st, TrashEntry& entry);
// Keeps the item in its reserved entry by a whole copy of a file or link
// (kNoTrash for any other item). 0 or an errno (the entry still only
// reserved).
int copy_into_trash(int item_dirfd, const std::string& leaf, const struct stat& item_st, TrashEntry& entry);
// Renames the item into its reserved entry; 0 or an errno (kNoTrash where
// the trash is on another disk).
int move_into_trash(int item_dirfd, const std::string& leaf, TrashEntry& entry);
// The entry's item reaches the disk (the "files" folder synced; its info
// was synced when it was reserved).
int sync_entry(const TrashEntry& entry);
// Undoes an entry after a failure: the item renamed back where it was
// moved away (it stays whole in the trash where that fails or its name is
// taken), else the entry's file and info removed.
void release_entry(int item_dirfd, const std::string& leaf, TrashEntry& entry);

}  // namespace win32
