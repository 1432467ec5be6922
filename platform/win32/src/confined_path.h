// Reaching an item by its host path (see win32/chosen_folder.h): a
// descriptor of the folder that holds it and its name there. Every write
// of the file group acts relative to that descriptor (mkdirat, renameat,
// linkat, unlinkat, openat), so what was checked is what is changed.
//
// Below a chosen folder the walk starts at the descriptor taken when the
// folder was chosen and opens each folder of the rest with O_NOFOLLOW and
// O_DIRECTORY: a link or a file where a folder must be ends the walk (ELOOP,
// ENOTDIR) before anything is written, and the item's own name is never
// followed either (`open` adds O_NOFOLLOW, `status` never follows). A path
// is named as Windows names it before anything is reached: "." and ".."
// are taken by name, never through a link, so the walk cannot climb out of
// a chosen folder, and a chosen folder spelled with them confines as its
// plain name does. A path that names no chosen folder but leads into one
// all the same (through a link above it) is refused; the installer's own
// places (emulated world, the user's data and settings folders) are never
// confined by a chosen folder that holds them. Elsewhere the folder is
// opened by its path as Windows has it, links and all, and the item's name
// follows a link where the operation would.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace win32 {

class ItemPlace {
 public:
  ItemPlace() = default;
  ~ItemPlace();
  ItemPlace(const ItemPlace&) = delete;
  ItemPlace& operator=(const ItemPlace&) = delete;

  // Reaches the folder of `host`: 0 or an errno (nothing held then).
  int reach(const std::string& host);

  int dir() const { return _dir; }
  const std::string& leaf() const { return _leaf; }
  const std::string& path() const { return _path; }
  bool confined() const { return _confined; }

  // The item's status (0 or an errno); `follow` follows a link at the name
  // only where no chosen folder holds it.
  int status(struct stat& st, bool follow) const;
  // Opens the item: a descriptor, or -1 with errno set. O_CLOEXEC is added,
  // and O_NOFOLLOW below a chosen folder.
  int open(int flags, mode_t mode = 0) const;

 private:
  int reach_by_path(bool check_spelling);
  int refuse_other_spelling();

  int _dir = -1;
  std::string _leaf;
  std::string _path;
  bool _confined = false;
};

// A host path as Windows names it: ".." takes back the name before it (never
// above the root), "." and doubled separators name nothing. Read as
// nuv::util::FileOp::plain_path reads a system path; a relative path is
// returned as it is.
std::string named_path(const std::string& host);

// Sets the last error for a failed step on `place`: a link met below a
// chosen folder is named as such, the rest as set_error_for has it.
void set_error_at(int err, const ItemPlace& place);

// Sets the mode of what `fd` holds to `mode`, also through a descriptor
// opened for its path only (O_PATH): 0 or an errno. Never a link's target.
int set_mode_of(int fd, mode_t mode);

}  // namespace win32
