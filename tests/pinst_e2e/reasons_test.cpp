// The installer as a Linux user meets a folder it cannot install into: each
// file not installed is named on a line of its own with the reason of the
// call that failed, never one of a later look that failed in turn, and its
// private temporary file does not stay behind.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer_child.h"
#include "install_scene.h"
#include "installer_world.h"
#include "private_tmpfs.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using installer_e2e::Target;
using installer_e2e::in_folder;
using installer_e2e::write_text;
using installer_e2e::typing_input;
using Strings = std::vector<std::string>;

// The lines of the output that start with `start`, sorted.
Strings lines_starting(const std::string& text, const std::string& start) {
  Strings found;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, start.size(), start) == 0) found.push_back(text.substr(at, end - at));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A folder typed that the install cannot write into; what each line about
// a file not installed ends with after "was not installed: ".
struct ReasonCase {
  const char* name;
  // Makes the folder to type (below `at`), and what is in it.
  std::function<fs::path(const fs::path& at)> make;
  std::string reason;
  bool plugin_installs = false;  // only the files below "Tarvel" fail
  bool as_nobody = false;
};

class InstallerReasons : public testing::Test {
 protected:
  // Each case's install: every file not installed told on a line of its
  // own with the case's reason, nothing left in the temporary folder.
  void expect_told(const std::vector<ReasonCase>& cases) {
    for (const ReasonCase& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path at = _base / std::to_string(&c - cases.data());
      const fs::path folder = c.make(at);
      const installer_e2e::Scene scene(at, folder);
      installer_e2e::Child child(scene.options("run", c.as_nobody ? "nobody" : ""));
      ASSERT_TRUE(child.started());
      const ChildEnd end = child.wait();
      _disk.reset();

      EXPECT_EQ(end.exit_code, 2) << end.output;
      Strings expected;
      for (const Target& t : installer_e2e::targets())
        if (!(t.is_plugin && c.plugin_installs))
          expected.push_back("installer: " + in_folder(folder, t).string() + " was not installed: " + c.reason);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(lines_starting(end.output, "installer: "), expected) << end.output;
      // Nothing of the files not installed is left in the temporary folder.
      EXPECT_TRUE(fs::is_empty(scene.tmp));
      if (HasFailure()) return;
    }
  }

  // Declared first, gone last: the disk is unmounted before.
  const installer_e2e::SharedBase _base{"reasons"};
  std::optional<testsupport::PrivateTmpfs> _disk;
};

TEST_F(InstallerReasons, EachFileNotInstalledIsToldWithTheReasonOfTheCallThatFailed) {
  const bool root = getuid() == 0;
  expect_told({
      {"a folder the user cannot write",
       [root](const fs::path& at) {
         const fs::path folder = at / "vst";
         fs::create_directories(folder);
         // Root writes everywhere: the install runs as another user then.
         if (!root) fs::permissions(folder, static_cast<fs::perms>(0555));
         return folder;
       },
       "Access was denied.", false, root},
      {"a file where Tarvel goes",
       [](const fs::path& at) {
         const fs::path folder = at / "vst";
         write_text(folder / "Tarvel", "a file of the user's\n");
         return folder;
       },
       "Something that is not a folder stands where a folder is needed.", true},
  });
}

// The disk is the test's own, mounted and made read-only in a mount
// namespace of its own, which needs root.
TEST_F(InstallerReasons, EachFileNotInstalledOnAReadOnlyDiskIsToldSo) {
  if (getuid() != 0) GTEST_SKIP() << "the test mounts a disk of its own: run as root";
  const fs::path disk = _base / "disk";
  _disk.emplace(disk, "1m");
  if (!_disk->why().empty()) GTEST_SKIP() << _disk->why();
  ASSERT_EQ(mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  expect_told({{"a read-only disk", [&](const fs::path&) { return disk; },
                "The disk is read-only: nothing can be written on it."}});
}

// A home whose path the system's form would read as another folder (a name
// holding '\\', which separates there, or one that is not UTF-8): the user
// reads why, no folder in it is proposed, the log is in the temporary folder
// where the program says, and the folder typed instead installs; nothing is
// made or written in the folder the path would have been read as.
TEST_F(InstallerReasons, AHomeTheSystemCannotNameIsToldAndNothingGoesToAnotherFolder) {
  struct Case {
    const char* name;
    std::string home;  // below the case's folder
    std::string words;
  };
  const std::vector<Case> cases = {
      {"a backslash", "a\\b", "holds a backslash (\\), which this system reads as a folder separator"},
      {"not UTF-8", "h\xFF\xFEme", "is not valid UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path at = _base / std::to_string(&c - cases.data());
    const fs::path home = at / c.home, tmp = at / "tmp", folder = at / "vst", input = at / "typed.txt";
    fs::create_directories(home);
    fs::create_directories(tmp);
    fs::create_directories(folder);
    // What the home's path would be read as, and the folders beside it.
    fs::create_directories(at / "a");
    write_text(input, typing_input(folder.string()));
    const auto before = installer_e2e::snapshot(at, {home, tmp, folder, input, at / "run.output"});

    ChildOptions options = installer_e2e::home_run(at / "run", home, tmp, input);
    // Not below a home whose path the system cannot name.
    options.pages = tmp / "pages";
    installer_e2e::Child child(options);
    ASSERT_TRUE(child.started());
    const ChildEnd end = child.wait();
    ASSERT_EQ(end.exit_code, 0) << end.output;

    const Strings told = lines_starting(end.output, "installer: ");
    ASSERT_EQ(told.size(), 1u) << end.output;
    EXPECT_NE(told[0].find(c.words), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("No directory in it is proposed for the installation, and the log is kept in the "
                           "temporary folder."),
              std::string::npos)
        << told[0];
    // The log where the program says it is, in the temporary folder.
    const Strings opened = lines_starting(end.output, "opening log ");
    ASSERT_EQ(opened.size(), 1u) << end.output;
    const fs::path log = opened[0].substr(std::string("opening log ").size());
    EXPECT_EQ(log.parent_path(), tmp);
    EXPECT_NE(installer_e2e::read_text(log).find("Log started"), std::string::npos) << log;
    // Nothing proposed in the home, no other folder made or written.
    EXPECT_FALSE(fs::exists(home / ".vst"));
    EXPECT_EQ(installer_e2e::snapshot(at, {home, tmp, folder, input, at / "run.output"}), before);
    for (const Target& t : installer_e2e::targets())
      EXPECT_EQ(installer_e2e::read_bytes(in_folder(folder, t)), t.new_bytes) << t.pattern;
    if (HasFailure()) return;
  }
}

}  // namespace
