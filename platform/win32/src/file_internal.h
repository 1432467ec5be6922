// Internal helpers of the file, folder and shell groups of the stand-in.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "kernel_object.h"
#include "stand_in.h"

namespace win32 {

// The host path of a wide Windows path (or host path). A "\\?\" prefix is
// dropped; the root folder of a drive other than Z: is created on first use,
// since a drive always exists.
std::string host_path_of(LPCWSTR path);
std::string host_path_of_utf8(std::string_view path);

// The name of a descriptor's own entry in /proc: it opens the very item the
// descriptor holds, whatever its name has become since.
inline std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
// Names a file opened unnamed (O_TMPFILE) `name` in `dir`, never over
// anything there: 0 or an errno (EEXIST where the name is taken).
int link_unnamed(int fd, int dir, const std::string& name);

// Creates every missing folder of a host path (0755 at most, whatever the
// umask), each by a plain mkdir: for the program's own places (drive roots,
// the emulated world, the trash, settings), where no rights are given by
// how a folder was made. Answers whether it is a folder (errno set where
// not).
bool make_plain_folders(const std::string& host_path);
// Makes the folder `leaf` in `dir` so that the folder noted as made
// (`made_here`) is certainly the one this call made, whatever another user
// renames meanwhile: it is made inside a private workshop folder beside its
// place and renamed from there to its name without replacing anything (see
// file_ops.cpp). 0 or an errno: EEXIST where anything took the name (no
// folder is made then; `taken_meanwhile`, where given, tells whether the name
// was free at the call's first look), kEveryNameTaken where no workshop
// could be had. On a disk without per-user rights the workshop is all the
// same the user's: nothing there is private to anyone.
int make_own_folder(int dir, const std::string& leaf, bool* taken_meanwhile = nullptr);

// The failure of work that needs a private name beside an item when every
// name it tried was taken by something else: no errno says so, and file work
// never meets this one otherwise (error_from_errno gives it its own text).
constexpr int kEveryNameTaken = EADDRINUSE;
// The failure of a copy put in place when another file was put at its name
// (staged or final) before or as it was renamed there: the run put nothing
// of its own there, and no errno says so (error_from_errno gives it its own
// text).
constexpr int kCopyExchanged = ENOTUNIQ;

// A name no other process can predict or share: 32 hexadecimal digits
// from the system's random source.
std::string random_name_part();

// Leftovers of runs that have ended: entries of `dir` named `prefix` and a
// private name part (random_name_part, or an earlier version's
// "<pid>-<n>"), of `kind`, owned by this user (the effective one), whose
// lock can be taken (flock on a descriptor opened without following a link)
// and whose name still names what was locked. A live run holds the lock on
// each of its workshops and staged copies for as long as it may use them,
// whatever pid namespace it runs in. A folder goes only where it is empty
// once `inside` (what a making leaves in it, where empty) is gone; a file
// goes whole. Items of other users, and live runs' items, stay.
enum class LeftoverKind { kFolder, kFile };
void clear_ended_leftovers(int dir, LeftoverKind kind, const std::string& prefix, const char* inside = nullptr);
// A new file `prefix` + random_name_part() in `dir`, opened for writing,
// locked and still at that name once locked (a clearing run may take a
// file between its making and its lock), its name in `named`: the
// descriptor, or -1 with errno set (kEveryNameTaken where no name served).
// The lock goes with the last descriptor of it: hold one until the name is
// gone.
int open_locked_file(int dir, const std::string& prefix, std::string& named);
// Names the unnamed file open as `fd` (locked before) `prefix` +
// random_name_part() in `dir`, never over anything there: 0 or an errno
// (kEveryNameTaken where every name tried was taken).
int name_locked_file(int fd, int dir, const std::string& prefix, std::string& named);
// Whether the name `name` in `dir` still names what `fd` holds.
bool still_named(int dir, const std::string& name, int fd);

// The error Windows reports for a missing item: ERROR_PATH_NOT_FOUND when
// its folder is missing too, else ERROR_FILE_NOT_FOUND.
DWORD missing_error(const std::string& host_path);
// Sets the last error for a failed POSIX call on `host_path`.
void set_error_for(int err, const std::string& host_path);

// A file without any write bit carries the read-only attribute.
inline bool is_read_only_mode(mode_t mode) { return !S_ISDIR(mode) && (mode & 0222) == 0; }

// Attributes of an item: from lstat (a link answers REPARSE_POINT) and the
// status of what it points to.
DWORD attributes_of(const std::string& host_path, const struct stat& target, bool is_link);
// Answers INVALID_FILE_ATTRIBUTES (last error set) when nothing is there.
DWORD attributes_of_path(const std::string& host_path);

// Folders this process made (made_folders.cpp): only they get rights for
// everyone. `note_made_folder` is given each folder made, as the descriptor
// it was opened as where no other user could reach it, and that
// descriptor's status (it takes the descriptor); one removed is forgotten.
// `made_here` tells whether the folder open as `fd` (with that status) is
// one of them: known by what it is, never by a number a later folder may
// get, and without a descriptor held for each where the file system gives
// folders handles.
void note_made_folder(int fd, const struct stat& st);
void forget_made_folder(const struct stat& st);
bool made_here(int fd, const struct stat& st);
// The rule kept on what is reached below where this process made a folder
// (made_folders.cpp says it whole). `note_made_at` notes the place `place`
// reached, where a folder was made (`made`) or something else took the name
// while one was being made, wherever another user could exchange it there;
// `reached_as_made` tells whether the folder `place` reached (its `dir`)
// may take an item: one this process made, or one of the user's own, open
// to all, in a folder that may.
class ItemPlace;
void note_made_at(const ItemPlace& place, bool made);
void forget_made_at(const std::string& path);
bool reached_as_made(const ItemPlace& place);
// Whether the disk holding what `fd` holds has no per-user owners or modes
// (every item's come from the mount): its type says so (FAT, exFAT), or the
// disk answered so when it was last asked (ask_disk_rights, for a type that
// may be either: FUSE, NTFS, SMB shares). `disk_may_lack_rights`: the type
// is FAT, exFAT or one of those.
bool disk_without_rights(int fd);
bool disk_may_lack_rights(int fd);
// Whether the disk of the folder open as `fd` keeps no per-user owners or
// modes, as disk_without_rights knows it, else (a type that may be either)
// as the disk answers: a file this call makes in that folder at `probe`
// with O_EXCL, private, reads another owner or a mode it was not made with
// only where the disk keeps neither. A file made is removed; where it could
// be read, the disk's answer, either way, is what disk_without_rights tells
// for that disk from then on. 0 (also where the name is taken or the folder
// is closed to the user: `rightless` false then, and nothing noted), or the
// errno of a file that could not be made or read.
int ask_disk_rights(int fd, const std::string& probe, bool& rightless);

// Ticks since 1601 and back.
int64_t ticks_from_timespec(const struct timespec& ts);
struct timespec timespec_from_ticks(int64_t ticks);
inline void set_filetime(FILETIME* out, int64_t ticks) {
  out->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  out->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
}
inline int64_t ticks_of_filetime(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// Creation time: kept beside the item (extended attribute) once set, else
// the file system's birth time, else the last change of the data.
int64_t creation_ticks(const std::string& host_path, const struct stat& st);
bool set_creation_ticks(const std::string& host_path, const struct stat& st, int64_t ticks);
void forget_creation_ticks(const struct stat& st);

// Sharing between open handles of one item in this process.
struct ShareUse {
  bool read = false, write = false, remove = false;
};
// Whether an item (device, inode) may be deleted or renamed now.
bool deletable_now(const struct stat& st);

// Copies a regular file's data, mode and times; answers 0 or an errno. The
// partial target is removed after a failure.
int copy_file_contents(const std::string& from, const std::string& to, bool fail_if_exists);

// Copies what is left to read of `in` to `out`, one counted step a chunk;
// 0 or an errno.
int copy_data(int in, int out);

// A temporary file, written whole before it has its own name: unnamed
// (O_TMPFILE) in `dir` where the file system has unnamed files (and
// `naming` allows), else named `prefix` + random_name_part() in
// `named_dir` from its making (open_locked_file). Either way it is locked
// (flock) from its opening for as long as it is open, so a name of it is
// never taken for an ended run's (clear_ended_leftovers). 0 or an errno.
// `dir` of the file is `named_dir` (not held by it), `named` its name
// there once it has one.
struct LockedFile {
  int fd = -1;
  int dir = -1;
  std::string named;
};
enum class Naming { kUnnamedWherePossible, kNamedFromMaking };
int open_locked_temporary(int dir, int named_dir, const std::string& prefix, LockedFile& file,
                          Naming naming = Naming::kUnnamedWherePossible);
// Its name, where it has one and still names it, goes while its lock is
// still held; then it is closed.
void drop_locked(LockedFile& file);

// A copy across file systems staged in the target's folder, unnamed where
// the file system allows (see file_stage.cpp): `stage_copy` writes the
// source's data, mode, times and creation time into it (0 or an errno; on a
// failure nothing is left), `place_staged` names it and renames it over the
// target, `drop_staged` discards what is left of it. The target is reached
// as confined_path.h has it. A copy is renamed only while its staged name
// still names it, and the target is looked at after: where another file was
// put in its place, place_staged fails (kCopyExchanged), `placed` telling
// whether the target was replaced all the same.
class ItemPlace;
struct StagedFile {
  int fd = -1;
  int dir = -1;       // the folder it is staged in
  std::string named;  // its name there, once it has one
  struct stat written {};  // the file this run wrote, as it was opened
  bool placed = false;     // renamed onto the target (the target replaced)
};
int stage_copy(const ItemPlace& from, const ItemPlace& to, StagedFile& staged);
// `replace`: the rename may replace what is at the target; else a target
// taken meanwhile fails it (EEXIST).
int place_staged(StagedFile& staged, const ItemPlace& to, bool replace = true);
void drop_staged(StagedFile& staged);
// Removes the staged copies beside `to` that ended runs left (see
// clear_ended_leftovers).
void remove_stale_staged(const ItemPlace& to);

// Renames an item to `to`: over what is there when `replace`, else never
// over anything (EEXIST when the name is taken). 0 or an errno. A file
// system that renames only by replacing renames plainly: the caller's look
// at the name is all there is then.
int rename_item(int from_dir, const std::string& from, int to_dir, const std::string& to, bool replace);

// Durable moves: a file's data reaches the disk before the rename that
// makes it the target, and the folder's entry after it (fdatasync, fsync).
// Both answer 0 or an errno; a file system that cannot sync the kind of
// item answers 0.
int sync_data(int fd);
int sync_data_of(const ItemPlace& item);
int sync_folder_of(const ItemPlace& item);

// Points in file work that a test build watches (exit_points.cpp): each
// data write, copy chunk, rename, trash move, workshop made (the private
// folder beside a folder being made, before it is opened), workshop locked
// (opened and locked, before it is looked at), workshop taken (checked,
// before the folder is made in it), folder
// made (inside its workshop, before its rename to its name) and ended run's
// leftover locked (before it is looked at again and removed) is a step of
// `kind`; the named point is a staged copy named beside its target, before
// its rename. Without hooks (the program as it ships) none of them does
// anything and moves take the system's answers.
// A file written whole for a shell link or a menu entry (write_whole) is a
// step of kEntry as its data is written and again as it is renamed over
// its place.
enum class StepKind { kWrite, kFill, kCopyChunk, kRename, kTrash, kWorkshop, kLocked, kTaken, kFolder, kLeftover, kEntry };
void exit_point(StepKind kind);
void named_point();
// Whether the hooks watch steps (only then is a step's kind worth finding).
bool steps_watched();
// Whether every move acts as one across file systems.
bool forced_cross_device();
// Whether the trash refuses every hard link of an item it keeps.
bool forced_trash_copy();

// The hooks of a test build, set before main; null in the program.
struct StepHooks {
  bool (*watched)();
  void (*step)(StepKind kind);
  void (*named)();
  bool (*cross_device)();
  bool (*trash_copy)();
};
extern constinit const StepHooks* g_step_hooks;

// The user's temporary folder (host path, created when the world is set).
std::string temp_folder_host();

// Whether the emulated world's variable is set.
bool in_emulated_world();
// A special folder's host path, whether it exists or not (empty for an
// unknown number).
std::string special_folder_host(int csidl);

// A shell link as the desktop entry of a programs menu needs it (UTF-8,
// paths in Windows form).
struct MenuLink {
  std::string target, arguments, directory, description;
};
// Outside the emulated world a link saved below the programs menu (the
// user's or the common one) is a desktop entry of the desktop's own menu:
// whether the link's host path lies there (is_in_programs_menu), and the
// writing (0 or an errno).
int save_menu_entry(const std::string& link_host, const MenuLink& link);
// Writes `content` (mode 0644) beside `host` and renames it over, so a reader
// sees the old file or the new one whole: 0 or an errno. A write ended
// before its rename leaves at most a file the next write of `host` clears.
int write_whole(const std::string& host, const std::string& content, bool make_parent);

// Folders below the programs menu outside the emulated world are submenus,
// made for this process only and never on the disk (shell_menu_entry.cpp).
// Whether `host` lies there; making one (0, EEXIST where a folder or
// anything is there, ENOENT where its folder is not); whether one this
// process made is there (and nothing on the disk at its name); and a
// descriptor (O_PATH) that a look at it opens: the menu's own folder, or
// -1 with errno set.
bool is_in_programs_menu(const std::string& host);
int make_submenu_folder(const std::string& host);
bool is_submenu_folder(const std::string& host);
int open_submenu_folder(const std::string& host);

// Case-insensitive match of a name against a pattern of '*' and '?'.
bool wildcard_match(std::u16string_view pattern, std::u16string_view name);

}  // namespace win32
