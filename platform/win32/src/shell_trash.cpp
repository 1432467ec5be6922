// The recycle bin as the desktop trash: the item is kept as "files/<name>"
// beside "info/<name>.trashinfo" (its percent-encoded original path and the
// deletion date), in the trash of the disk it truly lives on, each entry
// whole or absent (trash_folder.cpp); the emulated world has its own trash
// folder. An item sent to the trash is renamed there; where its trash is on
// another disk (no trash could be had on its own) a file or link is copied
// there whole and only then removed, a folder is refused.
//
// A move with undo (FO_MOVE, FOF_ALLOWUNDO) onto an existing item sends the
// item it replaces to the trash in the same step. With FOF_MULTIDESTFILES the
// destination is the new file's name itself: whatever is there under that
// name (never followed) is what is replaced, be it a file, a link to
// anything, a dangling link or a folder; nothing is written through a link.
// The new file is first made whole and synced beside the target (a copy
// across file systems unnamed, file_stage.cpp); then the trash entry is
// reserved, its info written whole; then the old item is kept in the
// trash, in the first of these ways the system allows:
//
//  1. A hard link of the old file (or link) into the trash, then one rename
//     puts the new file over the name. At every instant the name is the old
//     item or the new file, and the trash entry is the old item itself. A
//     process ended after the link leaves the old item in place and in the
//     trash; the next such move finds that entry (same path, same item) and
//     takes it again instead of adding a second one.
//  2. Where the link is refused (another user's file under
//     fs.protected_hardlinks, a file system without hard links or with too
//     many, the trash on another disk): a copy of the old file (a new link
//     with the same text for a link) is written unnamed and synced, named in
//     the trash only once whole, then the same one rename. The guarantee of
//     1 holds; the entry is a copy, and an ended move's copy is taken again
//     when its data is the old file's. A move ended during the copy leaves
//     the name the old file and the entry its info alone, which the next
//     move completes: never a torn copy under the entry's name.
//  3. A folder, any other kind of item, or an old file that can neither be
//     linked nor copied (unreadable, the disk full): the old item is renamed
//     into the trash and the new file renamed onto the name right after it,
//     never over anything: an item put at the name in between is kept in
//     the trash in turn. Between those two renames the name is missing: a
//     process ended there leaves the old item whole in the trash and no
//     file at the name, which the next install simply moves to; a rename
//     that fails puts the old item back. Where the trash is on another disk
//     than the item, this way is none, and the move fails with nothing
//     changed. On a disk that renames only by replacing (FUSE exFAT) each
//     of these renames goes only to a name found free (trash_folder.cpp).
//
// A name found free is moved to without replacing anything, so an item put
// there after the look is kept in the trash as one found there would be;
// an item gone from the name before it is kept needs no keeping, and the
// name is looked at again, as often as it takes (bounded) for what is there
// to be kept or the name to be free: another user may make and remove an
// item there over and over. A copy across disks is renamed onto the name
// only while its staged name is still the file this move wrote, and the
// name is looked at after (file_stage.cpp): another user's file put at the
// staged name fails the move, never passes for the new file.
//
// The order (new file whole and synced first, the entry reserved and the old
// item kept second, each synced, the rename last) makes every failure before
// the rename leave both as they were, and the rename the only step that
// changes the name. An exchange of the two names (renameat2 with
// RENAME_EXCHANGE) would need the new file named beside the target and then
// the old one renamed away: two names to clean up after an end instead of
// none.
//
// Two moves onto one name that meet (two installers started into one
// folder) do not wait for each other here. Each keeps what it replaces in
// an entry of its own (a reservation being filled is never taken by another
// run, and a named entry is never replaced: trash_folder.cpp), each rename
// puts a whole file at the name, so nothing that was at the name before
// either is lost and each move's own steps hold whatever the other does.
// What the meeting decides is only whose new file stays: a new file renamed
// over the name between the other move's keeping and its rename is replaced
// unkept, by the other's new file (the same file where two runs install one
// release). Making the runs wait would be a lock of the whole install on
// its folder, taken where the install can tell the user why it waits; a
// wait inside one file operation could say nothing and would look like a
// hang, and still leave the other files of the two installs interleaved.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "confined_path.h"
#include "file_internal.h"
#include "shellapi.h"
#include "trash_internal.h"

namespace win32 {
namespace {

// Sends the item `leaf` of the folder `dirfd` (host path `item`) to the
// trash; 0 or an errno.
int trash_one(int dirfd, const std::string& leaf, const std::string& item) {
  struct stat st;
  if (fstatat(dirfd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!deletable_now(st)) return EBUSY;
  TrashEntry entry;
  if (int err = reserve_entry(dirfd, leaf, item, entry)) return err;
  exit_point(StepKind::kTrash);
  // An entry that already keeps the item (a link or copy of it) leaves only its name to go.
  if (entry.kept == Kept::kAlready) return unlinkat(dirfd, leaf.c_str(), 0) == 0 ? 0 : errno;
  int err = move_into_trash(dirfd, leaf, entry);
  if (err == kNoTrash) {
    // Its trash is on another disk: a whole copy there first, then its name goes.
    err = copy_into_trash(dirfd, leaf, st, entry);
    if (!err) err = sync_entry(entry);
    if (!err && unlinkat(dirfd, leaf.c_str(), 0) != 0) err = errno;
  }
  if (err) release_entry(dirfd, leaf, entry);
  return err;
}

// Puts `from` in the place of the existing item at `to`, which goes to the
// trash (see the file's comment); 0 or an errno, and on a failure both are
// as they were. Both are reached as confined_path.h has them: below a chosen
// folder, what is kept and replaced is what is at the name, never what a
// link there points to.
int replace_recycling(const ItemPlace& from, const ItemPlace& to, const struct stat& source,
                      const struct stat& old) {
  struct stat folder;
  if (fstat(to.dir(), &folder) != 0) return errno;
  remove_stale_staged(to);
  bool across = forced_cross_device() || injected_failure("MoveFileExW.cross_device") || folder.st_dev != source.st_dev;
  StagedFile staged;
  if (across) {
    if (int err = stage_copy(from, to, staged)) return err;
  } else if (int err = sync_data_of(from)) {
    return err;
  }
  TrashEntry entry;
  if (int err = reserve_entry(to.dir(), to.leaf(), to.path(), entry)) {
    drop_staged(staged);
    return err;
  }
  if (entry.kept != Kept::kAlready) {
    exit_point(StepKind::kTrash);
    int err = keep_beside(to.dir(), to.leaf(), old, entry);
    if (err && entry.trash.on_item_disk) err = move_into_trash(to.dir(), to.leaf(), entry);
    // The kept item is on the disk before the name stops being it.
    if (!err) err = sync_entry(entry);
    if (err) {
      release_entry(to.dir(), to.leaf(), entry);
      drop_staged(staged);
      return err;
    }
  }
  exit_point(StepKind::kRename);
  // Where the old item was moved away the name is free, and an item put
  // there since was kept by nothing: the new file never replaces it.
  const bool replace = entry.kept != Kept::kMovedAway;
  int err = 0;
  if (!across) {
    err = rename_item(from.dir(), from.leaf(), to.dir(), to.leaf(), replace);
    if (err == EXDEV) {
      across = true;
      err = stage_copy(from, to, staged);
    }
  }
  if (across && !err) err = place_staged(staged, to, replace);
  // A staged copy exchanged for another file at the last instant fails the
  // move after the old item was replaced: its entry then stays.
  const bool replaced = staged.placed;
  drop_staged(staged);
  if (err) {
    if (!replaced) release_entry(to.dir(), to.leaf(), entry);
    return err;
  }
  // The name's change reaches the disk. Where this sync fails the move is
  // made all the same: both items are whole, the old one synced in the
  // trash, so at worst a crash brings the old item back at the name, still
  // listed in the trash; the move has its result and is not reported failed.
  sync_folder_of(to);
  if (across && unlinkat(from.dir(), from.leaf().c_str(), 0) != 0) return errno;
  return 0;
}

}  // namespace
}  // namespace win32

using namespace win32;

namespace {

// One item of a move: onto `pTo` itself, or into it as a folder unless
// FOF_MULTIDESTFILES names the new item itself.
DWORD move_one(LPCWSTR item, LPCWSTR destination, FILEOP_FLAGS flags) {
  ItemPlace from, to;
  std::string target = host_path_of(destination);
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  struct stat source, old;
  int err = from.reach(host_path_of(item));
  if (!err) err = from.status(source, false);
  if (err) {
    set_error_at(err, from);
    return GetLastError();
  }
  if ((err = to.reach(target)) != 0) {
    set_error_at(err, to);
    return GetLastError();
  }
  // Into a folder at the destination, unless the destination names the new item itself.
  if (!(flags & FOF_MULTIDESTFILES) && to.status(old, true) == 0 && S_ISDIR(old.st_mode)) {
    target += "/" + from.leaf();
    if ((err = to.reach(target)) != 0) {
      set_error_at(err, to);
      return GetLastError();
    }
  }
  // What the look finds at the name decides the way, and no way replaces
  // more than it found: a name found free is moved to without replacing,
  // and an item put there after the look is looked at again and kept as
  // any found there is; an item gone from the name (or put there anew)
  // before it is kept needs no keeping, and the name is looked at again,
  // whatever is there by then. Another user who makes and removes an item
  // at the name over and over meets the looks at every instant, so there
  // are many of them; they are bounded all the same.
  constexpr int kLastLook = 400;
  for (int look = 0;; ++look) {
    const bool last = look == kLastLook;
    const bool replaces = to.status(old, false) == 0;
    DWORD error = 0;
    if (!replaces || !(flags & FOF_ALLOWUNDO) || (old.st_dev == source.st_dev && old.st_ino == source.st_ino)) {
      const std::u16string wide_to = utf8_to_utf16(target);
      if (MoveFileExW(item, reinterpret_cast<LPCWSTR>(wide_to.c_str()),
                      MOVEFILE_COPY_ALLOWED | (replaces ? MOVEFILE_REPLACE_EXISTING : 0)))
        return 0;
      error = GetLastError();
      if (replaces || !(flags & FOF_ALLOWUNDO)) return error;
    } else {
      // Only a file is put in place; what it replaces may be anything.
      if (!S_ISREG(source.st_mode)) return ERROR_ACCESS_DENIED;
      if (!deletable_now(source) || !deletable_now(old)) return ERROR_SHARING_VIOLATION;
      if ((err = replace_recycling(from, to, source, old)) == 0) return 0;
      set_error_at(err, to);
      error = GetLastError();
      // The item looked at went (EAGAIN: another took its name meanwhile).
      struct stat now;
      if ((err == ENOENT || err == EAGAIN) && !last && from.status(now, false) == 0) continue;
    }
    if (error != ERROR_ALREADY_EXISTS || last) return error;
  }
}

}  // namespace

extern "C" int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op || !op->pFrom) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  if (injected_failure("SHFileOperationW")) return static_cast<int>(GetLastError());
  if (op->wFunc == FO_MOVE) {
    // One item onto one destination; a list of either is not stood in.
    if (!op->pTo || !op->pTo[0] || op->pFrom[std::char_traits<char16_t>::length(op->pFrom) + 1]) {
      return ERROR_CALL_NOT_IMPLEMENTED;
    }
    const DWORD err = move_one(op->pFrom, op->pTo, op->fFlags);
    if (err) SetLastError(err);
    return static_cast<int>(err);
  }
  // Only recycling is stood in; a plain delete would lose what the user may want back.
  if (op->wFunc != FO_DELETE || !(op->fFlags & FOF_ALLOWUNDO)) return ERROR_CALL_NOT_IMPLEMENTED;
  for (LPCWSTR item = op->pFrom; item[0]; item += std::char_traits<char16_t>::length(item) + 1) {
    std::string host = host_path_of(item);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    ItemPlace place;
    int err = place.reach(host);
    // Kept under the one name the item was reached by.
    if (!err) err = trash_one(place.dir(), place.leaf(), place.path());
    if (err) {
      set_error_at(err, place);
      return static_cast<int>(GetLastError());
    }
  }
  return 0;
}
