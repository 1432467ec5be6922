// The built installer updating a plug-in folder on another disk than the
// user's home, typed into the folder page as a Linux user types it: the old
// plug-in goes to the trash a desktop trash reader finds for that disk (its
// top's, or the home trash by a copy where the top is not the user's to
// write), from where it can be restored to its path; never to a trash made
// inside the plug-in folder. The disks are tmpfs mounts in a mount
// namespace of the test's own, so only root runs these.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "install_scene.h"
#include "installer_child.h"
#include "private_tmpfs.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::Target;
using installer_e2e::in_folder;
using installer_e2e::write_text;
using installer_e2e::plugin_target;
using testsupport::TrashEntry;
using testsupport::listed_entries;

// Every target new below `folder`.
std::string new_faults(const fs::path& folder) {
  std::string faults;
  for (const Target& t : installer_e2e::targets())
    if (installer_e2e::read_bytes(in_folder(folder, t)) != t.new_bytes)
      faults += in_folder(folder, t).string() + " is not the new file\n";
  return faults;
}

// Restores a listed entry's item to its path as a trash reader does: a
// rename, or across disks a copy and the item's removal; its info goes.
void restore(const TrashEntry& entry) {
  std::error_code error;
  fs::rename(entry.item, entry.path, error);
  if (error) {
    fs::copy_file(entry.item, entry.path, error);
    fs::remove(entry.item);
  }
  fs::remove(entry.info);
}

// Every name below `folder` that starts with ".Trash".
std::string trash_folders_below(const fs::path& folder) {
  std::string found;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().rfind(".Trash", 0) == 0) found += e.path().string() + "\n";
  return found;
}

// One install typing `typed` into the folder page as `user` ("" root), with
// its home ("home") and temporary folder below `root`.
ChildEnd install(const fs::path& root, const fs::path& typed, const std::string& user) {
  const installer_e2e::Scene scene(root, typed);
  installer_e2e::Child child(scene.options("run", user));
  EXPECT_TRUE(child.started());
  return child.wait();
}

// After an install over the old release in `folder`, typed as `typed`: the
// old plug-in alone listed in `trash`, restorable to its path, and no trash
// below the folder.
void expect_old_plugin_in(const fs::path& trash, const fs::path& folder, const fs::path& typed) {
  EXPECT_EQ(new_faults(folder), "");
  EXPECT_EQ(trash_folders_below(folder), "");
  std::string faults;
  const std::vector<TrashEntry> listed = listed_entries(trash, faults);
  EXPECT_EQ(faults, "");
  ASSERT_EQ(listed.size(), 1u) << trash;
  const fs::path place = in_folder(typed, plugin_target());
  EXPECT_EQ(listed[0].path, place.string());
  EXPECT_EQ(installer_e2e::read_bytes(listed[0].item), plugin_target().old_bytes);
  // Restored where it was (the new one moved aside first).
  fs::remove(place);
  restore(listed[0]);
  EXPECT_EQ(installer_e2e::read_bytes(in_folder(folder, plugin_target())), plugin_target().old_bytes);
  EXPECT_TRUE(listed_entries(trash, faults).empty());
}

class InstallerOnAnotherDisk : public testing::Test {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "the test mounts disks of its own: run as root";
    _disk.emplace(_base / "data", "64m");
    if (!_disk->why().empty()) GTEST_SKIP() << _disk->why();
  }

  // Declared first, gone last: the disk is unmounted before.
  const installer_e2e::SharedBase _base{"disk"};
  std::optional<testsupport::PrivateTmpfs> _disk;
};

// The common case: "~/.vst" a link to the plug-ins' folder on a data disk.
// The old plug-in goes to that disk's trash, found from where the folder
// really is, not to one made inside the folder the link names.
TEST_F(InstallerOnAnotherDisk, AFolderTypedAsALinkToAnotherDiskKeepsTheOldPluginInThatDisksTrash) {
  const fs::path folder = _base / "data" / "vst", home = _base / "home", typed = home / ".vst";
  for (const Target& t : installer_e2e::targets()) write_text(in_folder(folder, t), t.old_bytes);
  fs::create_directories(home);
  fs::create_directory_symlink(folder, typed);
  const ChildEnd end = install(_base.path(), typed, "");
  ASSERT_EQ(end.exit_code, 0) << end.output;
  expect_old_plugin_in(_base / "data" / ".Trash-0", folder, typed);
  std::string faults;
  EXPECT_TRUE(listed_entries(home / ".local/share/Trash", faults).empty());
}

// A user's own folder on a disk whose top only root may write: with an
// administrator's sticky ".Trash" there the old plug-in goes to the user's
// folder in it; without one (no ".Trash-$uid" can be made) it is kept in
// the home trash by a copy, and the update goes through either way.
TEST_F(InstallerOnAnotherDisk, AUserUpdatesOnADiskWhoseTopOnlyRootMayWrite) {
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::string uid = std::to_string(nobody->pw_uid);
  for (const bool shared_trash : {false, true}) {
    SCOPED_TRACE(shared_trash ? "a sticky .Trash at the top" : "nothing at the top");
    const fs::path data = _base / "data", folder = data / "vst", home = _base / "home";
    for (const fs::directory_entry& e : fs::directory_iterator(data)) fs::remove_all(e.path());
    fs::remove_all(home);
    for (const Target& t : installer_e2e::targets()) write_text(in_folder(folder, t), t.old_bytes);
    fs::create_directories(home);
    for (const fs::path& own : {folder, home})
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(own))
        ASSERT_EQ(lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    for (const fs::path& own : {folder, home}) ASSERT_EQ(chown(own.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    if (shared_trash) {
      fs::create_directory(data / ".Trash");
      fs::permissions(data / ".Trash", static_cast<fs::perms>(01777));
    }
    const ChildEnd end = install(_base.path(), folder, "nobody");
    ASSERT_EQ(end.exit_code, 0) << end.output;
    const fs::path home_trash = home / ".local/share/Trash";
    expect_old_plugin_in(shared_trash ? data / ".Trash" / uid : home_trash, folder, folder);
    EXPECT_FALSE(fs::exists(data / (".Trash-" + uid)));
    if (shared_trash) {
      std::string faults;
      EXPECT_TRUE(listed_entries(home_trash, faults).empty());
    }
  }
}

}  // namespace
