// The built installer into a folder typed on a disk shared with Windows, as
// Linux users mount one: exFAT and NTFS through FUSE, every folder and file
// taking its mode and owner from the mount, no per-user rights to protect,
// and neither hard links nor RENAME_NOREPLACE on exFAT. A first install
// and two updates each put the plug-in and every document in place; each
// update keeps the old plug-in in that disk's trash, listed and restorable
// (the second in the trash another run made);
// nothing the install works with is left on the disk or in the home. Each
// disk is an image of the test's own, mounted in a mount namespace of its
// own, so only root runs these.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fuse_disk.h"
#include "install_scene.h"
#include "installer_child.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::plugin_target;
using testsupport::FuseDisk;
using testsupport::TrashEntry;

// A disk as a desktop or a user mounts it, and who installs there.
struct DiskCase {
  const char* name;
  FuseDisk::Kind kind;
  // The mount's options; "<uid>" and "<gid>" stand for the installing user's.
  std::string options;
  std::string user;  // "" root
};

std::string printed(const testing::TestParamInfo<DiskCase>& info) { return info.param.name; }
void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) text.replace(at, what.size(), with);
  return text;
}

// Every name below `folder` the install gives what it is working on.
std::string works_below(const fs::path& folder) {
  std::string found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().rfind(".velbrin-", 0) == 0) found += it->path().string() + "\n";
  return found;
}

// The names at the top of `folder`, sorted.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) names.insert(e.path().filename().string());
  return names;
}

// The entries of `trash` as a reader sees them, a line each, for messages.
std::string entries_of(const fs::path& trash) {
  std::string text;
  for (const TrashEntry& e : testsupport::trash_entries(trash))
    text += "  " + e.name + ": " + e.path + " (" + std::to_string(e.content.size()) + " bytes)" +
            (e.fault.empty() ? "" : ", " + e.fault) + "\n";
  return text.empty() ? "  (none)\n" : text;
}

// Restores a listed entry's item to its path as a trash reader does (a
// rename: the entry is on the item's disk); its info goes.
std::string restored(const TrashEntry& entry) {
  std::error_code error;
  fs::rename(entry.item, entry.path, error);
  if (error) return "the item cannot be put back at " + entry.path + ": " + error.message() + "\n";
  fs::remove(entry.info, error);
  return error ? "the info stays: " + error.message() + "\n" : "";
}

// A disk with room for both installs, each with its copies staged beside
// the targets, whatever the build makes the plug-in's size.
int megabytes_needed() {
  size_t bytes = 0;
  for (const installer_e2e::Target& t : installer_e2e::targets()) bytes += t.new_bytes.size() + t.old_bytes.size();
  return 32 + static_cast<int>((4 * bytes) >> 20);
}

class InstallerOnSharedDisks : public testing::TestWithParam<DiskCase> {
 protected:
  void SetUp() override {
    if (getuid() != 0) GTEST_SKIP() << "the test mounts disks of its own through FUSE: run as root";
    uid_t uid = 0;
    gid_t gid = 0;
    if (!GetParam().user.empty()) {
      const struct passwd* user = getpwnam(GetParam().user.c_str());
      ASSERT_NE(user, nullptr) << GetParam().user;
      uid = user->pw_uid;
      gid = user->pw_gid;
    }
    _uid = std::to_string(uid);
    const std::string options = replaced(replaced(GetParam().options, "<uid>", _uid), "<gid>", std::to_string(gid));
    _disk.emplace(GetParam().kind, _base / "disk.img", disk(), options, megabytes_needed());
    if (!_disk->why().empty()) GTEST_SKIP() << _disk->why();
  }

  fs::path disk() const { return _base / "disk"; }
  fs::path disk_trash() const { return disk() / (".Trash-" + _uid); }

  // Declared first, gone last: the disk is unmounted before.
  const installer_e2e::SharedBase _base{"shared-disk"};
  std::string _uid;
  std::optional<FuseDisk> _disk;
};

// A run of the installer into a folder of its own on the disk.
struct InstallRun {
  const char* name;
  bool update;  // over an older release in that folder
};

TEST_P(InstallerOnSharedDisks, AFirstInstallAndAnUpdateInstallWholeAndKeepTheOldPluginInTheDisksTrash) {
  // The second update finds the disk's trash that the first one made.
  const InstallRun runs[] = {{"first", false}, {"update", true}, {"again", true}};
  std::set<std::string> top;
  for (const InstallRun& run : runs) {
    SCOPED_TRACE(run.name);
    const bool update = run.update;
    const std::string name = run.name;
    const installer_e2e::Scene scene(_base / name, disk() / name);
    if (update) scene.with_old_release();
    installer_e2e::Child child(scene.options("run", GetParam().user));
    ASSERT_TRUE(child.started());
    const ChildEnd end = child.wait();
    ASSERT_EQ(end.exit_code, 0) << end.output;
    EXPECT_EQ(installer_e2e::placed_faults(scene.chosen), "");

    EXPECT_EQ(works_below(disk()), "");
    EXPECT_EQ(works_below(scene.home), "");
    // Nothing else made on the disk: the chosen folders, and the trash once
    // something is kept.
    top.insert(name);
    if (update) top.insert(disk_trash().filename().string());
    EXPECT_EQ(names_in(disk()), top);

    std::string faults;
    const std::vector<TrashEntry> listed = testsupport::listed_entries(disk_trash(), faults);
    EXPECT_EQ(faults, "");
    std::string kept = "the disk's top:";
    for (const std::string& n : names_in(disk())) kept += " " + n;
    kept += "\nthe disk's trash " + disk_trash().string() + ":\n" + entries_of(disk_trash()) + "the home's trash:\n" +
            entries_of(scene.trash());
    EXPECT_TRUE(testsupport::listed_entries(scene.trash(), faults).empty()) << kept;
    if (update) {
      ASSERT_EQ(listed.size(), 1u) << kept;
      EXPECT_EQ(listed[0].path, scene.plugin().string());
      EXPECT_EQ(listed[0].content, plugin_target().old_bytes);
      // Put back where it was, the new one moved aside first.
      fs::remove(scene.plugin());
      EXPECT_EQ(restored(listed[0]), "");
      EXPECT_EQ(installer_e2e::read_bytes(scene.plugin()), plugin_target().old_bytes);
      EXPECT_TRUE(testsupport::listed_entries(disk_trash(), faults).empty());
    } else {
      EXPECT_TRUE(listed.empty()) << kept;
    }
  }
}

// As a desktop mounts a stick for its user (exFAT: folders open to all,
// everything the user's), as root mounts one (umask=022), and an NTFS
// partition mounted without options (everything open to all and root's),
// used by root and by another user.
INSTANTIATE_TEST_SUITE_P(Disks, InstallerOnSharedDisks,
                         testing::Values(DiskCase{"ExfatOfRoot", FuseDisk::kExfat, "uid=0,gid=0,umask=022", ""},
                                         DiskCase{"ExfatOfTheUser", FuseDisk::kExfat,
                                                  "uid=<uid>,gid=<gid>,dmask=0022", "nobody"},
                                         DiskCase{"NtfsForRoot", FuseDisk::kNtfs, "", ""},
                                         DiskCase{"NtfsForAnotherUser", FuseDisk::kNtfs, "", "nobody"}),
                         printed);

}  // namespace
