// The install's file operations on the stand-in: their codes, rights for
// everyone as mode bits, moves over targets and across file systems, and the
// recycle bin as the desktop trash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "PrivilegedOp.h"
#include "win32/chosen_folder.h"
#include "private_tmpfs.h"
#include "trash_entries.h"
#include "install_test_util.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using nuv::pinst::PrivilegedOp;
using install_test::mode_of;
using install_test::read_file;
using pinst_test::drive_c;
using pinst_test::write_file;

TEST(PrivilegedOp, FailureCodes) {
  write_file(drive_c() / "ops" / "file", "data");
  struct Case {
    const char* name;
    std::function<int(PrivilegedOp&)> call;
    int code;
    std::string logged;  // a log line starting so, or ""
  };
  const std::vector<Case> cases = {
      {"rights on a missing file", [](PrivilegedOp& op) { return op.set_rights_r("C:\\ops\\missing"); }, -2955,
       "mkdir_shared(): cannot retrieve access rights, returned 0x00000002."},
      {"rx on a missing file", [](PrivilegedOp& op) { return op.set_rights_rx("C:\\ops\\missing"); }, -2955, ""},
      {"moving a missing source", [](PrivilegedOp& op) { return op.move("C:\\ops\\t", "C:\\ops\\missing"); }, -2977,
       ""},
      {"moving into a missing folder",
       [](PrivilegedOp& op) { return op.move("C:\\ops\\nowhere\\t", "C:\\ops\\file"); }, -2957, ""},
      {"a folder under a file", [](PrivilegedOp& op) { return op.create_parent_dirs("C:\\ops\\file\\sub\\x"); },
       -2958, ""},
      {"mkdir in a missing parent", [](PrivilegedOp& op) { return op.mkdir("C:\\ops\\none\\sub"); }, -2977, ""},
      {"trashing a missing path", [](PrivilegedOp& op) { return op.trash("C:\\ops\\missing"); }, -2977, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pinst_test::LogCapture log;
    PrivilegedOp op;
    EXPECT_EQ(c.call(op), c.code);
    if (!c.logged.empty()) {
      EXPECT_TRUE(log.has(c.logged));
    }
  }
  // Nothing failed on the way touched what was there, nor the trash.
  EXPECT_EQ(read_file(drive_c() / "ops" / "file"), "data");
  EXPECT_FALSE(fs::exists(install_test::trash_folder() / "files" / "missing"));
  EXPECT_FALSE(fs::exists(drive_c() / "ops" / "nowhere"));
}

TEST(PrivilegedOp, RightsForEveryoneAddReadAndExecuteNeverWrite) {
  // Execute goes only to what runs or loads: a text or a bank granted "rx"
  // stays a document to Linux users.
  const std::string elf = std::string("\x7f" "ELF") + std::string(60, '\0');
  struct Case {
    const char* name;
    std::string content;
    unsigned before;
    bool execute;
    unsigned after;
  };
  const std::vector<Case> cases = {
      {"private file, r", "x", 0600, false, 0644},
      {"private text, rx", "x", 0600, true, 0644},
      {"private library, rx", elf, 0600, true, 0755},
      {"private script, rx", "#!/bin/sh\n", 0600, true, 0755},
      {"private Windows program, rx", "MZ\x90", 0600, true, 0755},
      {"owner-only program, rx", elf, 0700, true, 0755},
      {"an owner's execute bit stays on a text", "x", 0700, true, 0744},
      {"nothing removed", "x", 0666, false, 0666},
      {"read-only file, r", "x", 0400, false, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path host = drive_c() / "rights" / "f";
    write_file(host, c.content);
    fs::permissions(host, static_cast<fs::perms>(c.before));
    PrivilegedOp op;
    EXPECT_EQ(c.execute ? op.set_rights_rx("C:\\rights\\f") : op.set_rights_r("C:\\rights\\f"), 0);
    EXPECT_EQ(mode_of(host), c.after);
    fs::remove(host);
  }
}

// Rights go to the item the install reached, never to what its path names
// by the time they are set: the chosen folder was typed through a link,
// which is turned to another folder holding items of the same names (as
// another user may turn a name between a check and the change). Items the
// install made there get their rights; the others keep their modes.
TEST(PrivilegedOp, RightsGoToWhatWasReachedNotToWhereThePathLeadsSince) {
  const fs::path base = drive_c() / "rights-via";
  fs::remove_all(base);
  for (const char* folder : {"first", "second/Tarvel"}) fs::create_directories(base / folder);
  fs::create_directory_symlink(base / "first", base / "link");
  win32::choose_folder("test", "C:\\rights-via\\link");
  const mode_t mask = umask(077);
  EXPECT_TRUE(CreateDirectoryW(u"C:\\rights-via\\link\\Tarvel", nullptr));
  umask(mask);
  for (const char* file : {"first/readme.txt", "second/readme.txt"}) {
    write_file(base / file, "notes");
    fs::permissions(base / file, static_cast<fs::perms>(0600));
  }
  fs::permissions(base / "second" / "Tarvel", static_cast<fs::perms>(0700));
  fs::remove(base / "link");
  fs::create_directory_symlink(base / "second", base / "link");

  PrivilegedOp op;
  EXPECT_EQ(op.set_rights_rx("C:\\rights-via\\link\\Tarvel"), 0);
  EXPECT_EQ(op.set_rights_r("C:\\rights-via\\link\\readme.txt"), 0);
  win32::choose_folder("test", "");
  EXPECT_EQ(mode_of(base / "first" / "Tarvel"), 0755u);
  EXPECT_EQ(mode_of(base / "first" / "readme.txt"), 0644u);
  EXPECT_EQ(mode_of(base / "second" / "Tarvel"), 0700u);
  EXPECT_EQ(mode_of(base / "second" / "readme.txt"), 0600u);
  fs::remove_all(base);
}

// The chosen folder reached by a spelling that is none of its own (a link
// of its folder's elsewhere): nothing is done through it, since below it
// the walk could not start from the folder chosen.
TEST(PrivilegedOp, AChosenFolderReachedByAnotherWayIsRefused) {
  const fs::path base = drive_c() / "other-way";
  fs::remove_all(base);
  fs::create_directories(base / "chosen");
  fs::create_directory_symlink(base / "chosen", base / "alias");
  win32::choose_folder("test", "C:\\other-way\\chosen");
  PrivilegedOp op;
  EXPECT_NE(op.create_parent_dirs("C:\\other-way\\alias\\Tarvel\\readme.txt"), 0);
  EXPECT_EQ(PrivilegedOp::last_system_error(), static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));
  EXPECT_EQ(op.create_parent_dirs("C:\\other-way\\chosen\\Tarvel\\readme.txt"), 0);
  win32::choose_folder("test", "");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(base / "chosen" / "Tarvel")));
  fs::remove_all(base);
}

// Rights for everyone on folders, through the install's own calls: a folder
// the install made can be read and entered by all and written by no one
// else, whatever the umask; any other folder at the name keeps its mode:
// one found there, one put there after the install made its own (renamed
// there from beside it, as anyone who may write the shared folder can),
// and what a link at the name points to. Where the file system has no
// rename that keeps what is at a name, the folder made is still the one
// the install knows (it is renamed to its name only where that was free,
// and never over anything a rename cannot replace): it gets its rights.
struct FolderRights {
  const char* name;
  mode_t mask;  // the umask while the install works
  // Sets the folder `base` up and does what the install does: the code of
  // its last call.
  std::function<int(PrivilegedOp& op, const fs::path& base)> install;
  DWORD error;                            // that call's last error, where it failed
  std::map<std::string, unsigned> modes;  // then, by path below the base
};

// Runs a case in the folder C:\folder-rights.
void check_folder_rights(const FolderRights& c) {
  SCOPED_TRACE(c.name);
  const fs::path base = drive_c() / "folder-rights";
  fs::remove_all(base);
  fs::create_directories(base);
  PrivilegedOp op;
  const mode_t before = umask(c.mask);
  const int code = c.install(op, base);
  const DWORD error = GetLastError();
  umask(before);
  win32test::clear_injected_failures();
  if (c.error == 0) {
    EXPECT_EQ(code, 0);
  } else {
    EXPECT_NE(code, 0);
    EXPECT_EQ(error, c.error);
  }
  for (const auto& [path, mode] : c.modes) EXPECT_EQ(mode_of(base / path), mode) << path;
  // No folder is left under the name it was made under.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(base))
    EXPECT_EQ(e.path().filename().string().rfind(".velbrin-", 0), std::string::npos) << e.path();
  fs::remove_all(base);
}

// A private folder at `path`, of `owner` where one is given.
void private_folder(const fs::path& path, const struct passwd* owner = nullptr) {
  fs::create_directories(path);
  fs::permissions(path, static_cast<fs::perms>(0700));
  if (owner) {
    ASSERT_EQ(chown(path.c_str(), owner->pw_uid, owner->pw_gid), 0);
  }
}

// The install makes C:\folder-rights\Tarvel, the private folder "private"
// is then put at that name (the one made moved aside as "made"), and the
// install grants its rights to the name.
int swapped_in_and_granted(PrivilegedOp& op, const fs::path& base) {
  if (!CreateDirectoryW(u"C:\\folder-rights\\Tarvel", nullptr)) return -1;
  fs::rename(base / "Tarvel", base / "made");
  fs::rename(base / "private", base / "Tarvel");
  return op.set_rights_rx("C:\\folder-rights\\Tarvel");
}

TEST(PrivilegedOp, OnlyFoldersTheInstallMadeAreOpenedToAll) {
  const auto made_and_granted = [](PrivilegedOp& op, const fs::path&) {
    if (!CreateDirectoryW(u"C:\\folder-rights\\Tarvel", nullptr)) return -1;
    return op.set_rights_rx("C:\\folder-rights\\Tarvel");
  };
  const auto made_with_parents = [](PrivilegedOp& op, const fs::path& base) {
    private_folder(base / "private");
    return op.create_parent_dirs("C:\\folder-rights\\private\\Tarvel\\Velbrin VST2\\readme.txt");
  };
  const std::map<std::string, unsigned> made_below_private = {
      {"private", 0700}, {"private/Tarvel", 0755}, {"private/Tarvel/Velbrin VST2", 0755}};
  const std::vector<FolderRights> cases = {
      {"made and granted, umask 077", 077, made_and_granted, 0, {{"Tarvel", 0755}}},
      {"made and granted, umask 000", 000, made_and_granted, 0, {{"Tarvel", 0755}}},
      {"made with its parents, umask 077", 077, made_with_parents, 0, made_below_private},
      {"made with its parents, umask 000", 000, made_with_parents, 0, made_below_private},
      {"found there",
       077,
       [](PrivilegedOp& op, const fs::path& base) {
         private_folder(base / "Tarvel");
         return op.set_rights_rx("C:\\folder-rights\\Tarvel");
       },
       0,
       {{"Tarvel", 0700}}},
      {"a private folder of the user's put where the install made one",
       077,
       [](PrivilegedOp& op, const fs::path& base) {
         private_folder(base / "private");
         return swapped_in_and_granted(op, base);
       },
       0,
       {{"Tarvel", 0700}, {"made", 0700}}},
      {"a link at the name to a private file",
       077,
       [](PrivilegedOp& op, const fs::path& base) {
         write_file(base / "theirs", "x");
         fs::permissions(base / "theirs", static_cast<fs::perms>(0600));
         fs::create_symlink(base / "theirs", base / "link");
         return op.set_rights_rx("C:\\folder-rights\\link");
       },
       ERROR_ACCESS_DENIED,
       {{"theirs", 0600}}},
      {"made where no rename keeps what is at a name",
       077,
       [&](PrivilegedOp& op, const fs::path& base) {
         win32test::inject_failure("CreateDirectoryW.no_replace", ERROR_INVALID_PARAMETER, 1000);
         return made_and_granted(op, base);
       },
       0,
       {{"Tarvel", 0755}}},
      {"made with its parents where no rename keeps what is at a name",
       077,
       [&](PrivilegedOp& op, const fs::path& base) {
         win32test::inject_failure("CreateDirectoryW.no_replace", ERROR_INVALID_PARAMETER, 1000);
         return made_with_parents(op, base);
       },
       0,
       made_below_private},
      {"a private folder of the user's already at the name, where no rename keeps what is at a name",
       077,
       [&](PrivilegedOp& op, const fs::path& base) {
         private_folder(base / "Tarvel");
         write_file(base / "Tarvel" / "notes.txt", "mine");
         win32test::inject_failure("CreateDirectoryW.no_replace", ERROR_INVALID_PARAMETER, 1000);
         if (CreateDirectoryW(u"C:\\folder-rights\\Tarvel", nullptr)) return 0;
         return GetLastError() == ERROR_ALREADY_EXISTS ? op.set_rights_rx("C:\\folder-rights\\Tarvel") : -1;
       },
       0,
       {{"Tarvel", 0700}, {"Tarvel/notes.txt", 0600}}},
  };
  for (const FolderRights& c : cases) check_folder_rights(c);
}

// Another user's private folder put where the install made one is refused
// its rights, so nothing of the install goes into it.
TEST(PrivilegedOp, AnotherUsersFolderPutWhereTheInstallMadeOneIsRefusedItsRights) {
  const struct passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || !nobody) GTEST_SKIP() << "another user's folder needs root and the user nobody";
  check_folder_rights({"another user's private folder put where the install made one", 077,
                       [&](PrivilegedOp& op, const fs::path& base) {
                         private_folder(base / "private", nobody);
                         return swapped_in_and_granted(op, base);
                       },
                       ERROR_ACCESS_DENIED,
                       {{"Tarvel", 0700}, {"made", 0700}}});
}

// A process that makes folders by the thousand (the plug-in lives for
// hours in a host) knows each as made without a descriptor held for each:
// under a limit of 1024 open files, 3000 folders made are each opened to
// all, and files still open after.
TEST(PrivilegedOp, ThousandsOfFoldersMadeAreKnownWithoutADescriptorEach) {
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit limited = before;
  limited.rlim_cur = std::min<rlim_t>(before.rlim_cur, 1024);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limited), 0);
  const fs::path base = drive_c() / "many";
  fs::remove_all(base);
  fs::create_directories(base);
  const mode_t mask = umask(077);
  PrivilegedOp op;
  std::string faults;
  for (int i = 0; i < 3000 && faults.empty(); ++i) {
    const std::string name = "C:\\many\\" + std::to_string(i / 50) + (i % 50 ? "\\" + std::to_string(i % 50) : "");
    const std::u16string wide(name.begin(), name.end());
    if (!CreateDirectoryW(reinterpret_cast<LPCWSTR>(wide.c_str()), nullptr)) {
      faults = name + " was not made: error " + std::to_string(GetLastError());
    } else if (op.set_rights_rx(name) != 0) {
      faults = name + " was not opened to all";
    }
  }
  umask(mask);
  write_file(base / "after", "still");
  EXPECT_EQ(read_file(base / "after"), "still");
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(faults, "");
  EXPECT_EQ(mode_of(base / "59" / "49"), 0755u);
  fs::remove_all(base);
}

// When every private name beside a folder is taken, the making says so.
TEST(PrivilegedOp, AFolderWithEveryPrivateNameTakenFailsWithThatReason) {
  fs::remove_all(drive_c() / "taken");
  fs::create_directories(drive_c() / "taken");
  win32test::inject_failure("CreateDirectoryW.workshop_taken", ERROR_SUCCESS, 1000);
  EXPECT_FALSE(CreateDirectoryW(u"C:\\taken\\Tarvel", nullptr));
  const DWORD error = GetLastError();
  win32test::clear_injected_failures();
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TOO_MANY_NAMES));
  char text[256] = {};
  ASSERT_NE(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, sizeof text, nullptr), 0u);
  EXPECT_NE(std::string(text).find("Every private name"), std::string::npos) << text;
  EXPECT_TRUE(fs::is_empty(drive_c() / "taken"));
  fs::remove_all(drive_c() / "taken");
}

TEST(PrivilegedOp, MoveReplacesTheTargetOnOneAndAcrossFileSystems) {
  for (bool cross_device : {false, true}) {
    SCOPED_TRACE(cross_device ? "another file system" : "one file system");
    fs::remove_all(drive_c() / "mv");
    write_file(drive_c() / "mv" / "new", std::string(300000, 'n'));
    write_file(drive_c() / "mv" / "dest" / "target", "old");
    if (cross_device) win32test::inject_failure("MoveFileExW.cross_device", 17);
    PrivilegedOp op;
    EXPECT_EQ(op.move("C:\\mv\\dest\\target", "C:\\mv\\new"), 0);
    win32test::clear_injected_failures();
    EXPECT_EQ(read_file(drive_c() / "mv" / "dest" / "target"), std::string(300000, 'n'));
    EXPECT_FALSE(fs::exists(drive_c() / "mv" / "new"));
    // No staging copy is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(drive_c() / "mv" / "dest"), fs::directory_iterator()), 1);
  }
}

// Copies staged beside a target by a process that ended before its rename
// (an earlier run killed, of this version or one that named them by its
// pid) are removed by the next move or replace onto that target, across
// file systems or not; those whose lock a live run holds (here the test
// itself, as another run would), and names that only look alike, stay.
TEST(PrivilegedOp, EveryMoveRemovesStagedCopiesOfEndedRuns) {
  const fs::path dest = drive_c() / "stale";
  const std::string ended_by_pid = "target.mv4194304-0";
  const std::string ended = "target.mv0123456789abcdef0123456789abcdef";
  const std::string live = "target.mvfedcba9876543210fedcba9876543210";
  const std::string other = "other.mv0123456789abcdef0123456789abcdef";
  struct Case {
    const char* name;
    bool across, replace;
  };
  for (const Case& c : {Case{"a move across file systems", true, false}, Case{"a move on one", false, false},
                        Case{"a replace across file systems", true, true}, Case{"a replace on one", false, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest);
    for (const std::string& name : {ended_by_pid, ended, live, std::string("target.mv12-x"), other})
      write_file(dest / name, "staged");
    write_file(dest / "target", "old");
    write_file(drive_c() / "stale-new", "new");
    const int held = open((dest / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    if (c.across) win32test::inject_failure("MoveFileExW.cross_device", 17);
    PrivilegedOp op;
    EXPECT_EQ(c.replace ? op.replace("C:\\stale\\target", "C:\\stale-new")
                        : op.move("C:\\stale\\target", "C:\\stale-new"),
              0);
    win32test::clear_injected_failures();
    close(held);
    EXPECT_EQ(read_file(dest / "target"), "new");
    EXPECT_FALSE(fs::exists(dest / ended_by_pid));
    EXPECT_FALSE(fs::exists(dest / ended));
    EXPECT_TRUE(fs::exists(dest / live));
    EXPECT_TRUE(fs::exists(dest / "target.mv12-x"));
    EXPECT_TRUE(fs::exists(dest / other));
  }
}

ino_t inode_of(const fs::path& path);

// A path as a trash info's Path= holds it.
std::string encoded(const fs::path& path) { return testsupport::percent_encoded(path.string()); }

std::string info_of(const std::string& name) {
  return read_file(install_test::trash_folder() / "info" / (name + ".trashinfo"));
}

// Replacing a file sends the one it replaces to the trash in the same step.
// A run ended after the old file was linked into the trash (the old file
// still in place, its entry made) is finished by the next replace with that
// same entry, and a recycle of such a file drops only its name; a replace
// that cannot be made leaves both files as they were; a missing target is
// simply moved to.
TEST(PrivilegedOp, ReplaceRecyclesTheReplacedFileInTheSameStep) {
  const fs::path dir = drive_c() / "rep";
  const fs::path files = install_test::trash_folder() / "files";
  const fs::path infos = install_test::trash_folder() / "info";
  auto count = [](const fs::path& folder) {
    std::error_code ignored;
    return std::distance(fs::directory_iterator(folder, ignored), fs::directory_iterator());
  };
  PrivilegedOp op;
  for (const bool across : {false, true}) {
    SCOPED_TRACE(across ? "across file systems" : "on one file system");
    fs::remove_all(dir);
    fs::remove_all(install_test::trash_folder());
    if (across) win32test::inject_failure("MoveFileExW.cross_device", 17, 1000);

    write_file(dir / "plug.so", "old");
    write_file(dir / "new1", "new");
    ASSERT_EQ(op.replace("C:\\rep\\plug.so", "C:\\rep\\new1"), 0);
    EXPECT_EQ(read_file(dir / "plug.so"), "new");
    EXPECT_EQ(read_file(files / "plug.so"), "old");
    EXPECT_NE(info_of("plug.so").find("/drive_c/rep/plug.so\nDeletionDate="), std::string::npos);
    EXPECT_EQ(count(dir), 1);

    // What a run ended after its link leaves: the entry is the file in place.
    fs::remove_all(install_test::trash_folder());
    fs::create_directories(files);
    fs::create_directories(infos);
    fs::create_hard_link(dir / "plug.so", files / "plug.so");
    write_file(infos / "plug.so.trashinfo",
               "[Trash Info]\nPath=" + encoded(dir / "plug.so") + "\nDeletionDate=2026-01-01T00:00:00\n");
    write_file(dir / "new2", "newer");
    ASSERT_EQ(op.replace("C:\\rep\\plug.so", "C:\\rep\\new2"), 0);
    EXPECT_EQ(read_file(dir / "plug.so"), "newer");
    EXPECT_EQ(read_file(files / "plug.so"), "new");
    EXPECT_EQ(count(files), 1);
    EXPECT_EQ(count(infos), 1);
    fs::create_hard_link(dir / "plug.so", files / "plug.so.2");
    write_file(infos / "plug.so.2.trashinfo",
               "[Trash Info]\nPath=" + encoded(dir / "plug.so") + "\nDeletionDate=2026-01-01T00:00:00\n");
    ASSERT_EQ(op.trash("C:\\rep\\plug.so"), 0);
    EXPECT_FALSE(fs::exists(dir / "plug.so"));
    EXPECT_EQ(read_file(files / "plug.so.2"), "newer");
    EXPECT_EQ(count(files), 2);

    // A read-only target is replaced like any other: no rename is stopped by it.
    write_file(dir / "ro.so", "kept");
    fs::permissions(dir / "ro.so", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    write_file(dir / "new3", "replacing");
    EXPECT_EQ(op.replace("C:\\rep\\ro.so", "C:\\rep\\new3"), 0);
    EXPECT_EQ(read_file(dir / "ro.so"), "replacing");
    EXPECT_EQ(read_file(files / "ro.so"), "kept");
    EXPECT_EQ(mode_of(files / "ro.so"), 0444u);

    // Nothing to replace: a move, also where no rename keeps what is at a
    // name (the look at the name is all there is then).
    write_file(dir / "new3", "refused");
    EXPECT_EQ(op.replace("C:\\rep\\fresh.so", "C:\\rep\\new3"), 0);
    EXPECT_EQ(read_file(dir / "fresh.so"), "refused");
    EXPECT_FALSE(fs::exists(files / "fresh.so"));
    win32test::inject_failure("MoveFileExW.no_replace", ERROR_INVALID_PARAMETER, 1000);
    write_file(dir / "new3", "moved");
    EXPECT_EQ(op.replace("C:\\rep\\fresh2.so", "C:\\rep\\new3"), 0);
    EXPECT_EQ(read_file(dir / "fresh2.so"), "moved");
    EXPECT_FALSE(fs::exists(dir / "new3"));
    EXPECT_EQ(op.replace("C:\\rep\\other.so", "C:\\rep\\gone"), PrivilegedOp::Err_MISSING);
    win32test::clear_injected_failures();
  }
}

// A replace acts on the name itself (never followed): whatever is there
// goes whole to the trash and the new file takes the name; nothing is
// written or moved through a link, and what a link points to stays as it was.
TEST(PrivilegedOp, ReplaceActsOnTheNameWhateverIsThere) {
  const fs::path dir = drive_c() / "name";
  const fs::path outside = drive_c() / "outside";
  const fs::path files = install_test::trash_folder() / "files";
  struct Case {
    const char* name;
    std::function<void(const fs::path& place)> make;
    std::function<bool(const fs::path& kept)> kept;
  };
  const std::vector<Case> cases = {
      {"a folder", [](const fs::path& p) { write_file(p / "inside", "in"); },
       [](const fs::path& k) { return fs::is_directory(fs::symlink_status(k)) && read_file(k / "inside") == "in"; }},
      {"a link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(outside, p); },
       [&](const fs::path& k) { return fs::is_symlink(k) && fs::read_symlink(k) == outside; }},
      {"a link to a file", [&](const fs::path& p) { fs::create_symlink(outside / "f", p); },
       [&](const fs::path& k) { return fs::is_symlink(k) && fs::read_symlink(k) == outside / "f"; }},
      {"a dangling link", [&](const fs::path& p) { fs::create_symlink(outside / "gone", p); },
       [&](const fs::path& k) { return fs::is_symlink(k) && fs::read_symlink(k) == outside / "gone"; }},
  };
  PrivilegedOp op;
  for (const bool across : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (across ? " across file systems" : ""));
      fs::remove_all(dir);
      fs::remove_all(outside);
      fs::remove_all(install_test::trash_folder());
      write_file(outside / "f", "theirs");
      fs::permissions(outside, static_cast<fs::perms>(0700));
      fs::create_directories(dir);
      c.make(dir / "plug.so");
      write_file(drive_c() / "new", "new");
      if (across) win32test::inject_failure("MoveFileExW.cross_device", 17, 1000);
      EXPECT_EQ(op.replace("C:\\name\\plug.so", "C:\\new"), 0);
      win32test::clear_injected_failures();
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "plug.so")));
      EXPECT_EQ(read_file(dir / "plug.so"), "new");
      EXPECT_TRUE(c.kept(files / "plug.so"));
      EXPECT_NE(info_of("plug.so").find("/drive_c/name/plug.so\nDeletionDate="), std::string::npos);
      // What the links pointed to is as it was.
      EXPECT_EQ(mode_of(outside), 0700u);
      EXPECT_EQ(read_file(outside / "f"), "theirs");
      EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
  }
}

// Where the system refuses the hard link into the trash (another user's file
// under fs.protected_hardlinks, a file system without links), the old file
// is copied into the trash before the one rename; where it cannot be copied
// either, it is renamed into the trash right before. Either way the update
// goes through and the old file is in the trash; an entry an ended replace
// left as a copy is taken again. On a file system without unnamed files the
// copy and the info are written under temporary names, none of them left.
TEST(PrivilegedOp, ReplaceGoesThroughWhereTheLinkIsRefused) {
  const fs::path dir = drive_c() / "nolink";
  const fs::path files = install_test::trash_folder() / "files";
  const fs::path infos = install_test::trash_folder() / "info";
  PrivilegedOp op;
  for (const char* way : {"a copy", "a copy without unnamed files", "nor a copy"}) {
    SCOPED_TRACE(way);
    const bool copy_refused = std::string(way) == "nor a copy";
    if (std::string(way) == "a copy without unnamed files") {
      win32test::inject_failure("SHFileOperationW.unnamed", ERROR_NOT_SUPPORTED, 1000);
    }
    fs::remove_all(dir);
    fs::remove_all(install_test::trash_folder());
    write_file(dir / "plug.so", "old");
    fs::permissions(dir / "plug.so", static_cast<fs::perms>(0640));
    const ino_t old_inode = inode_of(dir / "plug.so");
    write_file(drive_c() / "new", "new");
    win32test::inject_failure("SHFileOperationW.link", ERROR_ACCESS_DENIED);
    if (copy_refused) win32test::inject_failure("SHFileOperationW.copy", ERROR_ACCESS_DENIED);
    EXPECT_EQ(op.replace("C:\\nolink\\plug.so", "C:\\new"), 0);
    win32test::clear_injected_failures();
    EXPECT_EQ(read_file(dir / "plug.so"), "new");
    EXPECT_EQ(read_file(files / "plug.so"), "old");
    EXPECT_EQ(mode_of(files / "plug.so"), 0640u);
    // The copy is another file; the old file itself when it was renamed.
    EXPECT_EQ(inode_of(files / "plug.so") == old_inode, copy_refused);
    EXPECT_NE(info_of("plug.so").find("/drive_c/nolink/plug.so\n"), std::string::npos);
    // Nothing but the entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(install_test::trash_folder()), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(infos), fs::directory_iterator()), 1);
  }
  // A replace ended after its copy: the old file still in place, its copy
  // in the trash; the next replace takes that entry again.
  fs::remove_all(install_test::trash_folder());
  fs::create_directories(files);
  fs::create_directories(infos);
  write_file(files / "plug.so", "new");
  write_file(infos / "plug.so.trashinfo",
             "[Trash Info]\nPath=" + encoded(dir / "plug.so") + "\nDeletionDate=2026-01-01T00:00:00\n");
  write_file(drive_c() / "newer", "newer");
  win32test::inject_failure("SHFileOperationW.link", ERROR_ACCESS_DENIED);
  EXPECT_EQ(op.replace("C:\\nolink\\plug.so", "C:\\newer"), 0);
  win32test::clear_injected_failures();
  EXPECT_EQ(read_file(dir / "plug.so"), "newer");
  EXPECT_EQ(read_file(files / "plug.so"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(infos), fs::directory_iterator()), 1);

  // A replace ended while it copied: its entry's info reserved without a
  // file, and (where the file system has no unnamed files) the copy half
  // written under a temporary name of a process that no longer runs. The
  // next replace completes that entry and removes the temporary name.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const fs::path temporary = install_test::trash_folder() / (".velbrin-" + std::to_string(ended) + "-0");
  fs::remove_all(install_test::trash_folder());
  fs::create_directories(files);
  write_file(infos / "plug.so.trashinfo",
             "[Trash Info]\nPath=" + encoded(dir / "plug.so") + "\nDeletionDate=2026-01-01T00:00:00\n");
  write_file(temporary, "new");
  // A live run's temporary name, known by the lock it holds (in whatever
  // pid namespace it runs), stays.
  const fs::path live = install_test::trash_folder() / ".velbrin-0123456789abcdef";
  write_file(live, "live");
  const int held = open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  write_file(drive_c() / "newest", "newest");
  win32test::inject_failure("SHFileOperationW.link", ERROR_ACCESS_DENIED);
  EXPECT_EQ(op.replace("C:\\nolink\\plug.so", "C:\\newest"), 0);
  win32test::clear_injected_failures();
  EXPECT_EQ(read_file(live), "live");
  close(held);
  fs::remove(live);
  EXPECT_EQ(read_file(dir / "plug.so"), "newest");
  EXPECT_EQ(read_file(files / "plug.so"), "newer");
  EXPECT_NE(info_of("plug.so").find("\nPath=" + encoded(dir / "plug.so") + "\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(infos), fs::directory_iterator()), 1);
}

// A path with ".." names what its names say: a link, a file or a missing
// folder before the ".." is taken back by name, never climbed out of by
// the system. So the looks find what is there, the folders made are those
// named, and a recycled item is kept under its plain path.
TEST(PrivilegedOp, DotDotIsTakenBackByNameInLooksFoldersAndTheTrash) {
  const fs::path base = drive_c() / "sp";
  fs::remove_all(base);
  fs::remove_all(drive_c() / "elsewhere");
  fs::create_directories(drive_c() / "elsewhere" / "deep");
  fs::create_directories(base / "X" / "Y");
  fs::create_directory_symlink(drive_c() / "elsewhere" / "deep", base / "LS");
  write_file(base / "F", "a file");
  write_file(base / "S" / "old", "old");
  fs::permissions(base / "S" / "old", static_cast<fs::perms>(0444));
  const auto made_outside = [&] {
    std::string out;
    for (const fs::path& p : {base / "nox", base / "X" / "S", base / "X" / "Y" / "S", drive_c() / "elsewhere" / "S",
                              drive_c() / "S"})
      if (fs::exists(fs::symlink_status(p))) out += p.string() + "\n";
    return out;
  };
  PrivilegedOp op;
  for (const char* before : {"LS\\..", "F\\..", "nox\\..", "X\\Y\\..\\..", "X\\Y\\Z\\..\\..\\..",
                             "S\\..\\..\\..\\..\\..\\sp", "X\\..\\S\\.\\.."}) {
    const std::string s = std::string("C:\\sp\\") + before + "\\S";
    SCOPED_TRACE(s);
    EXPECT_TRUE(PrivilegedOp::occupied(s + "\\old"));
    EXPECT_TRUE(PrivilegedOp::read_only(s + "\\old"));
    EXPECT_FALSE(PrivilegedOp::occupied(s + "\\missing"));
    EXPECT_EQ(op.create_parent_dirs(s + "\\new\\file"), 0);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(base / "S" / "new")));
    EXPECT_EQ(made_outside(), "");
    fs::remove_all(base / "S" / "new");
    write_file(base / "S" / "src", "moved");
    EXPECT_EQ(op.move(s + "\\moved", "C:\\sp\\S\\src"), 0);
    EXPECT_EQ(read_file(base / "S" / "moved"), "moved");
    EXPECT_EQ(made_outside(), "");
    fs::remove(base / "S" / "moved");
  }

  fs::remove_all(install_test::trash_folder());
  write_file(base / "S" / "kept", "kept");
  write_file(base / "S" / "kept2", "kept");
  ASSERT_EQ(op.trash("C:\\sp\\nox\\..\\S\\sub\\..\\kept"), 0);
  ASSERT_EQ(op.trash("C:\\sp\\X\\Y\\..\\..\\S\\kept2"), 0);
  for (const char* kept : {"kept", "kept2"}) {
    EXPECT_FALSE(fs::exists(base / "S" / kept));
    EXPECT_EQ(read_file(install_test::trash_folder() / "files" / kept), "kept");
    EXPECT_NE(info_of(kept).find("\nPath=" + encoded(base / "S" / kept) + "\n"), std::string::npos)
        << info_of(kept);
  }
  EXPECT_EQ(made_outside(), "");
  fs::remove_all(base);
  fs::remove_all(drive_c() / "elsewhere");
}

TEST(PrivilegedOp, TrashKeepsEveryItemWithItsOriginalPath) {
  const std::string folder = "Pl\xC3\xBCg-ins 100%";  // non-ASCII and a percent sign
  write_file(drive_c() / folder / "Old.so", "first");
  PrivilegedOp op;
  ASSERT_EQ(op.trash("C:\\" + folder + "\\Old.so"), 0);
  write_file(drive_c() / folder / "Old.so", "second");
  ASSERT_EQ(op.trash("C:/" + folder + "/Old.so/"), 0);
  write_file(drive_c() / folder / "Old.so", "third");
  ASSERT_EQ(op.trash("C:\\" + folder + "\\Old.so"), 0);

  EXPECT_FALSE(fs::exists(drive_c() / folder / "Old.so"));
  const fs::path files = install_test::trash_folder() / "files";
  EXPECT_EQ(read_file(files / "Old.so"), "first");
  EXPECT_EQ(read_file(files / "Old.so.2"), "second");
  EXPECT_EQ(read_file(files / "Old.so.3"), "third");
  const std::string encoded_path = "Path=" + encoded(drive_c() / "") + "Pl%C3%BCg-ins%20100%25/Old.so\n";
  for (const char* name : {"Old.so", "Old.so.2", "Old.so.3"}) {
    SCOPED_TRACE(name);
    const std::string info = info_of(name);
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u);
    EXPECT_NE(info.find(encoded_path), std::string::npos) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);
  }
  // A folder goes whole.
  write_file(drive_c() / "tree" / "a" / "b.txt", "b");
  ASSERT_EQ(op.trash("C:\\tree\\a"), 0);
  EXPECT_EQ(read_file(files / "a" / "b.txt"), "b");
}

// The process's view of the desktop for a scope: no emulated world, HOME
// given, XDG_DATA_HOME unset; what was there comes back after.
class DesktopScope {
 public:
  explicit DesktopScope(const fs::path& home) {
    for (const char* name : {"VELBRIN_WORLD", "HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    unsetenv("VELBRIN_WORLD");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);
  }
  ~DesktopScope() {
    for (const auto& [name, value] : _saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

std::string windows_path_of(const fs::path& host) {
  std::string out = "Z:";
  for (char c : host.string()) out += c == '/' ? '\\' : c;
  return out;
}

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Outside an emulated world the recycle bin is the desktop's trash: the home
// trash for items on its file system, "$topdir/.Trash-$uid" at the top of
// another file system for the others, each reached by a rename (the item
// keeps its inode: never a copy).
TEST(PrivilegedOp, DesktopTrashOnEachFileSystem) {
  const fs::path world = win32test::world_folder();
  const fs::path other_top = "/dev/shm";
  struct stat world_st {}, other_st {};
  ASSERT_EQ(stat(world.c_str(), &world_st), 0);
  if (stat(other_top.c_str(), &other_st) != 0 || other_st.st_dev == world_st.st_dev ||
      access(other_top.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system at " << other_top;
  }
  const std::string tag = "velbrin-" + std::to_string(getpid());
  const fs::path home = world / "home";
  const fs::path here = world / "plugins" / (tag + ".so");
  const fs::path there_folder = other_top / tag;
  const fs::path there = there_folder / (tag + ".so");
  const fs::path other_trash = other_top / (".Trash-" + std::to_string(getuid()));
  write_file(here, "on the home file system");
  write_file(there, "on another file system");
  const ino_t here_inode = inode_of(here), there_inode = inode_of(there);
  {
    DesktopScope desktop(home);
    PrivilegedOp op;
    EXPECT_EQ(op.trash(windows_path_of(here)), 0);
    EXPECT_EQ(op.trash(windows_path_of(there)), 0);
  }
  const fs::path home_trash = home / ".local" / "share" / "Trash";
  EXPECT_FALSE(fs::exists(here));
  EXPECT_EQ(read_file(home_trash / "files" / (tag + ".so")), "on the home file system");
  EXPECT_EQ(inode_of(home_trash / "files" / (tag + ".so")), here_inode);
  EXPECT_NE(read_file(home_trash / "info" / (tag + ".so.trashinfo")).find("\nPath=" + encoded(here) + "\n"),
            std::string::npos);

  EXPECT_FALSE(fs::exists(there));
  EXPECT_FALSE(fs::exists(home_trash / "files" / (tag + ".so.2")));
  EXPECT_EQ(read_file(other_trash / "files" / (tag + ".so")), "on another file system");
  EXPECT_EQ(inode_of(other_trash / "files" / (tag + ".so")), there_inode);
  const std::string info = read_file(other_trash / "info" / (tag + ".so.trashinfo"));
  EXPECT_NE(info.find("\nPath=" + encoded(there) + "\n"), std::string::npos) << info;
  EXPECT_EQ(mode_of(other_trash) & 0777, 0700u);

  // Only what this test made goes; a trash others use stays.
  std::error_code ignored;
  fs::remove(other_trash / "files" / (tag + ".so"), ignored);
  fs::remove(other_trash / "info" / (tag + ".so.trashinfo"), ignored);
  fs::remove_all(there_folder, ignored);
  for (const fs::path& folder : {other_trash / "files", other_trash / "info", other_trash}) fs::remove(folder, ignored);
}

// Each item below `root` (links not followed): its kind, mode, owner and
// content or link text.
std::map<std::string, std::string> items_below(const fs::path& root) {
  std::map<std::string, std::string> items;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    struct stat st {};
    lstat(it->path().c_str(), &st);
    std::string item = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
    if (S_ISLNK(st.st_mode)) item += fs::read_symlink(it->path()).string();
    if (S_ISREG(st.st_mode)) item += read_file(it->path());
    items[it->path().string()] = item;
  }
  return items;
}

// The trash of an item on another disk, the folder typed as a link to it:
// found at that disk's top (never in the folder), the shared sticky
// ".Trash/$uid" first, then ".Trash-$uid"; nothing made or changed through
// a link or in another user's folder planted at those names, the item then
// kept by a copy in the home trash. A folder that no trash can keep is
// refused with its reason and stays.
TEST(PrivilegedOp, TrashOfAnotherDiskIsAtItsTopAndNeverMadeThroughALink) {
  if (getuid() != 0) GTEST_SKIP() << "the test mounts a disk of its own: run as root";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const fs::path world = win32test::world_folder();
  const fs::path disk = world / "disk", home = world / "home", outside = world / "outside";
  const fs::path typed = home / "vst";
  const fs::path home_trash = home / ".local/share/Trash";
  const testsupport::PrivateTmpfs mounted(disk, "8m");
  if (!mounted.why().empty()) GTEST_SKIP() << mounted.why();
  struct Case {
    const char* name;
    std::function<void()> plant;  // what is at the disk's top beforehand
    fs::path trash;               // where the entry must be
    bool linked;                  // the entry is the old file itself, not a copy
  };
  const std::vector<Case> cases = {
      {"nothing at the top", [] {}, disk / ".Trash-0", true},
      {"a shared sticky .Trash",
       [&] {
         fs::create_directory(disk / ".Trash");
         fs::permissions(disk / ".Trash", static_cast<fs::perms>(01777));
       },
       disk / ".Trash/0", true},
      {"a .Trash without the sticky bit",
       [&] {
         fs::create_directory(disk / ".Trash");
         fs::permissions(disk / ".Trash", static_cast<fs::perms>(0777));
       },
       disk / ".Trash-0", true},
      {"a .Trash that is a link to a sticky folder",
       [&] {
         fs::create_directories(disk / "elsewhere");
         fs::permissions(disk / "elsewhere", static_cast<fs::perms>(01777));
         fs::create_directory_symlink(disk / "elsewhere", disk / ".Trash");
       },
       disk / ".Trash-0", true},
      {"a .Trash-0 that is a link to a folder outside",
       [&] { fs::create_directory_symlink(outside, disk / ".Trash-0"); }, home_trash, false},
      {"a .Trash-0 of another user",
       [&] {
         fs::create_directory(disk / ".Trash-0");
         ASSERT_EQ(chown((disk / ".Trash-0").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
       },
       home_trash, false},
      {"a .Trash-0 whose files folder is a link outside",
       [&] {
         fs::create_directories(disk / ".Trash-0");
         fs::create_directory_symlink(outside, disk / ".Trash-0/files");
       },
       home_trash, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : {home, outside}) fs::remove_all(p);
    for (const fs::directory_entry& e : fs::directory_iterator(disk)) fs::remove_all(e.path());
    write_file(disk / "vst" / "plug.so", "old");
    write_file(outside / "theirs.txt", "theirs");
    fs::create_directories(home);
    fs::create_directory_symlink(disk / "vst", typed);
    c.plant();
    const std::map<std::string, std::string> outside_before = items_below(outside);
    const ino_t old_inode = inode_of(disk / "vst" / "plug.so");
    write_file(world / "new", "new");
    {
      DesktopScope desktop(home);
      PrivilegedOp op;
      ASSERT_EQ(op.replace(windows_path_of(typed / "plug.so"), windows_path_of(world / "new")), 0);
    }
    EXPECT_EQ(read_file(disk / "vst" / "plug.so"), "new");
    EXPECT_EQ(read_file(c.trash / "files" / "plug.so"), "old");
    EXPECT_EQ(inode_of(c.trash / "files" / "plug.so") == old_inode, c.linked);
    EXPECT_EQ(read_file(c.trash / "info" / "plug.so.trashinfo").rfind("[Trash Info]\nPath=" + encoded(typed / "plug.so") + "\n", 0),
              0u);
    if (c.trash != home_trash) {
      EXPECT_EQ(mode_of(c.trash), 0700u);
      EXPECT_FALSE(fs::exists(home_trash / "files" / "plug.so"));
    }
    // Nothing of a trash in the plug-in's folder; nothing changed through the links.
    for (const fs::directory_entry& e : fs::directory_iterator(disk / "vst"))
      EXPECT_EQ(e.path().filename().string().rfind(".Trash", 0), std::string::npos) << e.path();
    EXPECT_EQ(items_below(outside), outside_before);
  }

  // With no trash on the disk a file sent to the trash is copied into the
  // home trash and goes; a folder, which no copy keeps, stays.
  write_file(disk / "vst" / "gone.so", "gone");
  write_file(disk / "vst" / "folder" / "inside.txt", "in");
  DesktopScope desktop(home);
  PrivilegedOp op;
  EXPECT_EQ(op.trash(windows_path_of(typed / "gone.so")), 0);
  EXPECT_FALSE(fs::exists(disk / "vst" / "gone.so"));
  EXPECT_EQ(read_file(home_trash / "files" / "gone.so"), "gone");
  EXPECT_EQ(op.trash(windows_path_of(typed / "folder")), ERROR_CANNOT_MAKE);
  EXPECT_EQ(read_file(disk / "vst" / "folder" / "inside.txt"), "in");
  EXPECT_FALSE(fs::exists(home_trash / "info" / "folder.trashinfo"));
  EXPECT_EQ(items_below(outside).size(), 1u);
}

}  // namespace
