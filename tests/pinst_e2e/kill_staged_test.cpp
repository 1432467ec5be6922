// The built installer ended in the one moment a copy across file systems
// lies beside its target under a name of its own: named, not yet renamed
// over the target (the stand-in's VELBRIN_EXIT_NAMED). The copy of the plug-in
// (replacing the old one, already linked into the trash) and that of a text
// replaced by a plain move are each left so; the next run, with its temporary
// folder on the other file system or on the same one as the targets,
// removes what was left and completes. And stopped there while another
// user, in a folder open to all without the sticky bit, puts a file of
// theirs at that name: the run never installs that file nor says it did.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "installer_child.h"
#include "installer_world.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;

constexpr int kInjectedEnd = 86;

fs::path temp_folder(const fs::path& world) { return world / "drive_c/Users/user/AppData/Local/Temp"; }

// The staged copies beside the targets, by name.
std::vector<std::string> staged_beside_targets(const fs::path& world) {
  std::vector<std::string> names;
  std::vector<fs::path> folders;
  for (const installer_e2e::Target& t : installer_e2e::targets()) {
    const fs::path folder = installer_e2e::target_path(world, t).parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  for (const fs::path& folder : folders)
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(".mv") != std::string::npos) names.push_back(e.path().filename());
  return names;
}

TEST(InstallerKillsWhileStaged, TheNextRunOnEitherFileSystemRemovesTheNamedCopy) {
  struct Case {
    const char* name;
    long named;                // the copy the run is ended at
    std::string staged_start;  // the name its copy has beside its target
    bool rerun_across;         // the next run's temporary folder on the other file system
  };
  const std::vector<Case> cases = {
      {"the plug-in replacing the old one, rerun on one file system", 1, "Velbrin_vstwin_x64.so.mv", false},
      {"a text replaced by a plain move, rerun across file systems", 2, "", true},
  };
  struct stat shm {}, world_st {};
  const fs::path base = fs::path(win32test::world_folder()) / "staged";
  fs::create_directories(base);
  const bool tmpfs = stat("/dev/shm", &shm) == 0 && access("/dev/shm", W_OK) == 0 &&
                     stat(base.c_str(), &world_st) == 0 && shm.st_dev != world_st.st_dev;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path world = base / std::to_string(c.named);
    const fs::path other = fs::path("/dev/shm") / ("velbrin-staged-" + std::to_string(getpid()));
    installer_e2e::make_world(world);
    // Across file systems: the temporary folder a link to a tmpfs, else
    // every move forced to act as one across file systems.
    const auto options_for = [&](bool across) {
      ChildOptions options;
      options.world = world;
      std::error_code ignored;
      fs::remove(temp_folder(world), ignored);
      fs::remove_all(other, ignored);
      if (across && tmpfs) {
        fs::create_directories(other);
        fs::create_directories(temp_folder(world).parent_path());
        fs::create_directory_symlink(other, temp_folder(world));
      } else if (across) {
        options.environment["VELBRIN_FORCE_EXDEV"] = "1";
      }
      return options;
    };

    ChildOptions killed = options_for(true);
    killed.environment["VELBRIN_EXIT_NAMED"] = std::to_string(c.named);
    installer_e2e::Child victim(killed);
    const ChildEnd end = victim.wait();
    ASSERT_EQ(end.exit_code, kInjectedEnd) << end.output;
    // It ended where it was to: one copy staged, every target old or new.
    const std::vector<std::string> staged = staged_beside_targets(world);
    ASSERT_EQ(staged.size(), 1u);
    if (!c.staged_start.empty()) {
      EXPECT_EQ(staged[0].rfind(c.staged_start, 0), 0u) << staged[0];
    }
    EXPECT_EQ(installer_e2e::join(installer_e2e::old_or_new_faults(world, victim.pid())), "");

    installer_e2e::Child rerun(options_for(c.rerun_across));
    const ChildEnd again = rerun.wait();
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(staged_beside_targets(world), std::vector<std::string>{});
    EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world)), "");
    EXPECT_EQ(installer_e2e::join(installer_e2e::old_or_new_faults(world)), "");
    EXPECT_EQ(installer_e2e::join(installer_e2e::trash_faults(world)), "");
    std::error_code ignored;
    fs::remove_all(other, ignored);
    fs::remove_all(world, ignored);
  }
}

// The plug-in's folder is open to all and not sticky, so another user may
// rename their file over the run's staged copy between its naming and its
// rename: the plug-in is then not installed and the run says so, the old
// plug-in stays (in place, or whole in the trash), and the other user's
// file is nowhere but where they put it.
TEST(InstallerKillsWhileStaged, AFileAnotherUserPutsAtTheStagedNameIsNeverInstalledAsTheRunsOwn) {
  const struct passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || !nobody) GTEST_SKIP() << "another user's file needs root and the user nobody";
  const fs::path world = fs::path(win32test::world_folder()) / "exchanged";
  installer_e2e::make_world(world);
  const installer_e2e::Target& plugin = installer_e2e::plugin_target();
  const fs::path target = installer_e2e::target_path(world, plugin);
  const fs::path folder = target.parent_path();
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);

  ChildOptions options;
  options.world = world;
  options.environment["VELBRIN_FORCE_EXDEV"] = "1";
  options.environment["VELBRIN_STOP_NAMED"] = "1";
  installer_e2e::Child victim(options);
  ASSERT_TRUE(victim.wait_stopped()) << victim.wait().output;
  const std::vector<std::string> staged = staged_beside_targets(world);
  ASSERT_EQ(staged.size(), 1u);
  ASSERT_EQ(staged[0].rfind(fs::path(target).filename().string() + ".mv", 0), 0u) << staged[0];

  // The other user works through a descriptor of the folder: the world's
  // own folders above it are not theirs to pass.
  const std::string theirs = "their bytes";
  const int dir_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
        setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
      _exit(2);
    const int fd = openat(dir_fd, "theirs", O_WRONLY | O_CREAT | O_EXCL, 0755);
    if (fd < 0 || write(fd, theirs.data(), theirs.size()) != static_cast<ssize_t>(theirs.size())) _exit(3);
    close(fd);
    _exit(renameat(dir_fd, "theirs", dir_fd, staged[0].c_str()) == 0 ? 0 : 4);
  }
  close(dir_fd);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  kill(victim.pid(), SIGCONT);
  const ChildEnd end = victim.wait();
  EXPECT_NE(end.exit_code, 0) << end.output;
  EXPECT_NE(end.output.find(fs::path(target).filename().string() +
                            " was not installed: Another file was put where the install's copy was being put"),
            std::string::npos)
      << end.output;
  struct stat placed {};
  ASSERT_EQ(lstat(target.c_str(), &placed), 0);
  EXPECT_NE(placed.st_uid, nobody->pw_uid);
  EXPECT_NE(installer_e2e::read_bytes(target), theirs);
  // The old plug-in is not lost: at its name, or whole in the trash.
  const bool old_in_place = installer_e2e::read_bytes(target) == plugin.old_bytes;
  bool old_in_trash = false;
  for (const fs::directory_entry& e : fs::directory_iterator(world / "Trash" / "files"))
    old_in_trash = old_in_trash || installer_e2e::read_bytes(e.path()) == plugin.old_bytes;
  EXPECT_TRUE(old_in_place || old_in_trash);
  std::error_code ignored;
  fs::remove_all(world, ignored);
}

}  // namespace
