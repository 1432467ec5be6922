// The install's file operations on the stand-in: their codes, rights for
// everyone as mode bits, moves over targets and across file systems, and the
// recycle bin as the desktop trash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PrivilegedOp.h"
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
  struct Case {
    const char* name;
    unsigned before;
    bool execute;
    unsigned after;
  };
  const std::vector<Case> cases = {
      {"private file, r", 0600, false, 0644},
      {"private file, rx", 0600, true, 0755},
      {"owner-only program, rx", 0700, true, 0755},
      {"nothing removed", 0666, false, 0666},
      {"read-only file, r", 0400, false, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path host = drive_c() / "rights" / "f";
    write_file(host, "x");
    fs::permissions(host, static_cast<fs::perms>(c.before));
    PrivilegedOp op;
    EXPECT_EQ(c.execute ? op.set_rights_rx("C:\\rights\\f") : op.set_rights_r("C:\\rights\\f"), 0);
    EXPECT_EQ(mode_of(host), c.after);
    fs::remove(host);
  }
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

std::string info_of(const std::string& name) {
  return read_file(install_test::trash_folder() / "info" / (name + ".trashinfo"));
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
  const std::string encoded_path = "Path=" + (drive_c() / "").string() + "Pl%C3%BCg-ins%20100%25/Old.so\n";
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

}  // namespace
