// The installer run by root into a folder another local user may write:
// whatever that user puts below the chosen folder (links at the install's
// folders and names, swapped in a tight loop during the install), nothing
// outside the chosen folder and root's own trash changes, neither contents
// nor modes. The other user is nobody; the cases need the test run as root
// (as the project's CI runs it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "install_scene.h"
#include "installer_child.h"
#include "installer_world.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using installer_e2e::Target;
using installer_e2e::in_folder;
using installer_e2e::write_text;
using installer_e2e::typing_input;
using installer_e2e::plugin_target;
using installer_e2e::snapshot;
using installer_e2e::changes;
using installer_e2e::placed_faults;

struct Nobody {
  uid_t uid = 0;
  gid_t gid = 0;
};

bool find_nobody(Nobody& out) {
  const struct passwd* nobody = getpwnam("nobody");
  if (!nobody) return false;
  out = {nobody->pw_uid, nobody->pw_gid};
  return true;
}

void own(const fs::path& path, const Nobody& user) { ASSERT_EQ(lchown(path.c_str(), user.uid, user.gid), 0) << path; }

// The scene's place as the test's users share it: root's home and
// temporary folder, root's decoy folder (what a link would send the install
// to: a readme and a file only root may read), and the chosen folder, which
// every user may write.
struct Scene : installer_e2e::Scene {
  const fs::path decoy;

  explicit Scene(const std::string& name) : installer_e2e::Scene("links-" + name), decoy(base / "decoy") {
    fs::create_directories(decoy);
    shared(0777);
    installer_e2e::make_roots_own(decoy);
  }

  // Everything but what the install may change: the chosen folder and root's home (its trash, log, menu).
  std::map<std::string, std::string> outside() const { return snapshot(base, {chosen, home, tmp, work}); }

  // Typed as `typed` (the chosen folder unless told).
  ChildEnd install(const std::string& typed = {}) const {
    write_text(input(), typing_input(typed.empty() ? chosen : fs::path(typed)));
    installer_e2e::Child child(options("run"));
    EXPECT_TRUE(child.started());
    return child.wait();
  }
};

// What another user planted below the chosen folder before root's install,
// and what the install must do about it: install everything into real
// folders, or refuse with the reason in words. Either way nothing outside
// the chosen folder and root's trash changes. However the folder is typed,
// it confines the same: the link plants again with the folder spelled with
// "..", ".", doubled or trailing separators, and through a link of root's.
// The folders the install makes are never writable by others, even under
// umask 000.
TEST(InstallerAmongLinks, WhatAnotherUserPlantedNeverSendsTheInstallOutside) {
  if (getuid() != 0) GTEST_SKIP() << "the other user's links need a second user: run as root";
  Nobody nobody;
  ASSERT_TRUE(find_nobody(nobody));
  const fs::path notes = fs::path("Tarvel") / "Velbrin VST2";
  struct Case {
    const char* name;
    std::function<void(const Scene&)> plant;
    bool installs;  // else refused with the reason
    bool spelled;   // also tried with each other spelling of the folder
  };
  const std::vector<Case> cases = {
      {"the product's folder a link to a folder of root's",
       [&](const Scene& s) {
         fs::create_directories(s.chosen / "Tarvel");
         own(s.chosen / "Tarvel", nobody);
         fs::create_directory_symlink(s.decoy, s.chosen / notes);
         own(s.chosen / notes, nobody);
       },
       false, true},
      {"the maker's folder a link to a folder of root's",
       [&](const Scene& s) {
         fs::create_directories(s.decoy / "Velbrin VST2");
         fs::create_directory_symlink(s.decoy, s.chosen / "Tarvel");
         own(s.chosen / "Tarvel", nobody);
       },
       false, false},
      {"a document's name a link to a file of root's",
       [&](const Scene& s) {
         fs::create_directories(s.chosen / notes);
         for (const fs::path& p : {s.chosen / "Tarvel", s.chosen / notes}) own(p, nobody);
         fs::create_symlink(s.decoy / "readme.txt", s.chosen / notes / "readme.txt");
         fs::create_symlink(s.decoy / "secret", s.chosen / notes / "tell-me.pbk");
         own(s.chosen / notes / "readme.txt", nobody);
       },
       true, true},
      {"read-only old documents the user owns",
       [&](const Scene& s) {
         for (const Target& t : installer_e2e::targets()) {
           write_text(in_folder(s.chosen, t), t.old_bytes);
           fs::permissions(in_folder(s.chosen, t), static_cast<fs::perms>(0444));
         }
       },
       true, false},
  };
  struct Spelling {
    const char* name;
    std::function<std::string(const Scene&)> typed;
  };
  const std::vector<Spelling> spellings = {
      {"as it is", [](const Scene& s) { return s.chosen.string(); }},
      {"S/../S", [](const Scene& s) { return (s.chosen / ".." / s.chosen.filename()).string(); }},
      {"X/../S", [](const Scene& s) { return (s.decoy / ".." / s.chosen.filename()).string(); }},
      {"S/.", [](const Scene& s) { return (s.chosen / ".").string(); }},
      {"//S", [](const Scene& s) { return "/" + s.chosen.string(); }},
      {"S/", [](const Scene& s) { return s.chosen.string() + "/"; }},
      {"through a link of root's",
       [](const Scene& s) {
         fs::create_directory_symlink(s.chosen, s.base / "via");
         return (s.base / "via").string();
       }},
  };
  int round = 0;
  for (const Spelling& spelling : spellings) {
    for (const Case& c : cases) {
      if (&spelling != spellings.data() && !c.spelled) continue;
      SCOPED_TRACE(std::string(c.name) + ", typed " + spelling.name);
      const Scene scene(std::to_string(round++));
      c.plant(scene);
      const std::string typed = spelling.typed(scene);
      const auto before = scene.outside();
      const ChildEnd end = scene.install(typed);
      const std::string log = installer_e2e::read_text(scene.home / ".config/Tarvel/PluginInstaller/log.txt");
      if (c.installs) {
        EXPECT_EQ(end.exit_code, 0) << end.output << log;
        EXPECT_EQ(placed_faults(scene.chosen), "");
      } else {
        EXPECT_NE(end.exit_code, 0) << end.output;
        EXPECT_NE(end.output.find("was not installed: A link stands where the install needs a folder or a file of "
                                  "its own; links below the chosen folder are not followed.\n"),
                  std::string::npos)
            << end.output;
        EXPECT_TRUE(installer_e2e::read_bytes(in_folder(scene.chosen, plugin_target())) == plugin_target().new_bytes)
            << "the plug-in is not the new one";
      }
      EXPECT_EQ(changes(before, scene.outside()), "");
    }
  }

  // Nothing planted, under umask 000: the folders made are open to all,
  // writable by root alone.
  const Scene scene("umask");
  const mode_t mask = umask(0);
  const ChildEnd end = scene.install();
  umask(mask);
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(placed_faults(scene.chosen), "");
  for (const fs::path& folder : {scene.chosen / "Tarvel", scene.chosen / notes})
    EXPECT_EQ(fs::status(folder).permissions(), static_cast<fs::perms>(0755)) << folder;
}

// The user's own home chosen as the folder, its settings and data folders
// links (as dotfile managers make them): the install's targets are
// confined below it, the installer's own places (log, menu) are reached
// through the user's links as ever.
TEST(InstallerAmongLinks, AHomeChosenWithLinkedSettingsFoldersInstallsWithItsMenuEntry) {
  const Scene scene("home");
  const fs::path dotfiles = scene.base / "dotfiles";
  fs::create_directories(dotfiles / "local");
  fs::create_directories(dotfiles / "config");
  fs::create_directory_symlink(dotfiles / "local", scene.home / ".local");
  fs::create_directory_symlink(dotfiles / "config", scene.home / ".config");
  const ChildEnd end = scene.install("~");
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(placed_faults(scene.home), "");
  const std::string entry = installer_e2e::read_text(dotfiles / "local/share/applications" /
                                                     "tarvel-velbrin-vst2-release-notes.desktop");
  EXPECT_NE(entry.find("\nName=Release notes\n"), std::string::npos) << entry;
  EXPECT_NE(installer_e2e::read_text(dotfiles / "config/Tarvel/PluginInstaller/log.txt"), "");
}

// Exchanges a name with a link to root's decoy in a loop until killed: the
// name is the link, then the item, then the link again, as fast as the
// system lets nobody do it.
[[noreturn]] void swap_forever(const Nobody& nobody, const std::vector<std::pair<std::string, std::string>>& pairs) {
  if (setgroups(0, nullptr) != 0 || setgid(nobody.gid) != 0 || setuid(nobody.uid) != 0) _exit(3);
  for (;;) {
    for (const auto& [name, link] : pairs) {
      syscall(SYS_renameat2, AT_FDCWD, name.c_str(), AT_FDCWD, link.c_str(), 2 /* RENAME_EXCHANGE */);
      // A name that was missing (the install's rename between the two) gets the link.
      syscall(SYS_renameat2, AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), 1 /* RENAME_NOREPLACE */);
    }
  }
}

// While root installs, nobody swaps every installed name and folder with
// links to root's folder and to a file only root may read. However the
// swaps fall, nothing outside the chosen folder changes: the file only root
// may read keeps its mode and content. A few runs; each passes or fails on
// what the install did, not on when the swaps came.
TEST(InstallerAmongLinks, NamesSwappedWithLinksDuringTheInstallChangeNothingOutside) {
  if (getuid() != 0) GTEST_SKIP() << "the other user's swaps need a second user: run as root";
  Nobody nobody;
  ASSERT_TRUE(find_nobody(nobody));
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Scene scene("race" + std::to_string(run));
    // Nobody installed first: the folders and the older documents are theirs.
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto swapped = [&](const fs::path& name, const fs::path& to) {
      const fs::path link = name.string() + ".swap";
      fs::create_symlink(to, link);
      own(link, nobody);
      pairs.emplace_back(name.string(), link.string());
    };
    for (const Target& t : installer_e2e::targets()) {
      const fs::path path = in_folder(scene.chosen, t);
      write_text(path, t.old_bytes);
      own(path, nobody);
      swapped(path, scene.decoy / "secret");
    }
    const fs::path maker = scene.chosen / "Tarvel", product = maker / "Velbrin VST2";
    for (const fs::path& folder : {maker, product}) {
      own(folder, nobody);
      swapped(folder, scene.decoy);
    }
    const auto before = scene.outside();

    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) swap_forever(nobody, pairs);
    const ChildEnd end = scene.install();
    kill(swapper, SIGKILL);
    int status = 0;
    waitpid(swapper, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the swapper ended on its own: " << status;

    // The install may succeed or fail by file; it ends, and says why where it fails.
    EXPECT_GE(end.exit_code, 0) << end.output;
    EXPECT_EQ(changes(before, scene.outside()), "");
    struct stat secret {};
    ASSERT_EQ(lstat((scene.decoy / "secret").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 07777, 0600u);
    EXPECT_EQ(secret.st_nlink, 1u);
  }
}

}  // namespace
