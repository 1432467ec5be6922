// The installer stopped at the moments where another user who may write
// the chosen folder can change what the install is working on: as it makes
// a folder, as it keeps a replaced item in the trash, and as it moves the
// plug-in to its name. Whatever is put there at that moment keeps its mode
// and its place: rights go only to a folder the run made, a trash entry's
// name taken meanwhile is never replaced, and the plug-in's last move never
// replaces what was not kept in the trash. A run stopped between making a
// folder and naming it, and ended there, leaves nothing the next run does
// not clear away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "installer_child.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using installer_e2e::in_folder;
using installer_e2e::plugin_target;
using installer_e2e::read_bytes;
using installer_e2e::typing_input;
using installer_e2e::write_text;

// A place the test's users share: a base every user may enter, holding
// root's home and temporary folder and the chosen folder, which every user
// may write (no sticky bit: anyone may rename anything in it).
struct Scene {
  const installer_e2e::SharedBase place;
  const fs::path base, home, tmp, chosen, work;

  explicit Scene(const std::string& name)
      : place("made-" + name),
        base(place.path()),
        home(base / "home"),
        tmp(base / "tmp"),
        chosen(base / "shared"),
        work(base / "test") {  // the runs' input and output
    for (const fs::path& p : {home, tmp, chosen, work}) fs::create_directories(p);
    fs::permissions(tmp, static_cast<fs::perms>(0700));
    fs::permissions(chosen, static_cast<fs::perms>(0777));
    write_text(work / "typed.txt", typing_input(chosen));
  }

  fs::path plugin() const { return in_folder(chosen, plugin_target()); }
  bool holds_new_plugin() const {
    return fs::is_regular_file(fs::symlink_status(plugin())) && read_bytes(plugin()) == plugin_target().new_bytes;
  }
  fs::path trash() const { return home / ".local/share/Trash"; }

  ChildOptions options(const std::string& run) const {
    return installer_e2e::home_run(work / run, home, tmp, work / "typed.txt");
  }
};

using Planting = std::function<void(const Scene&)>;

// The kinds of the steps of a whole install into a scene set up so.
std::vector<std::string> traced_kinds(const Planting& plant) {
  const Scene scene("traced");
  plant(scene);
  ChildOptions options = scene.options("traced");
  options.trace = scene.work / "traced.trace";
  installer_e2e::Child child(options);
  const ChildEnd end = child.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  std::vector<std::string> kinds;
  std::ifstream in(options.trace);
  long number = 0;
  std::string kind;
  while (in >> number >> kind) kinds.push_back(kind);
  return kinds;
}

// The steps (1-based) of `kind`, from `after` on.
std::vector<long> steps_of(const std::vector<std::string>& kinds, const std::string& kind, long after = 0) {
  std::vector<long> steps;
  for (size_t k = static_cast<size_t>(after); k < kinds.size(); ++k)
    if (kinds[k] == kind) steps.push_back(static_cast<long>(k) + 1);
  return steps;
}

// An install into `scene` stopped before each of `steps` in turn; at each
// stop `at_stop` may change what is around the run, which then goes on.
ChildEnd run_stopped(const Scene& scene, const std::vector<long>& steps, const std::function<void()>& at_stop) {
  ChildOptions options = scene.options("stopped");
  std::string list;
  for (long step : steps) list += (list.empty() ? "" : ",") + std::to_string(step);
  options.environment["VELBRIN_STOP_AT"] = list;
  installer_e2e::Child child(options);
  EXPECT_TRUE(child.started());
  for (size_t i = 0; i < steps.size() && child.wait_stopped(); ++i) {
    at_stop();
    ::kill(child.pid(), SIGCONT);
  }
  return child.wait();
}

// Puts the item `from` at `to`, exchanged with whatever is there, as
// anyone who may write the folder can at any moment.
void put_at(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return;
  ASSERT_EQ(errno, ENOENT) << to;
  fs::rename(from, to);
}

struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  mode_t mode = 0;
  uid_t uid = 0;
  bool operator==(const Identity&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Identity& id) {
  return out << "inode " << id.ino << ", mode " << std::oct << id.mode << std::dec << ", owner " << id.uid;
}

Identity identity_of(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino, st.st_mode, st.st_uid};
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The items of the trash entries that say they were `item`.
std::vector<fs::path> kept_for(const Scene& scene, const fs::path& item) {
  std::vector<fs::path> kept;
  for (const testsupport::TrashEntry& e : testsupport::trash_entries(scene.trash()))
    if (e.path == item.string()) kept.push_back(e.item);
  return kept;
}

// What is wrong after a folder (of `owner`, or the user's own where none
// is given) was put where the install was making its folder "Tarvel" in
// the chosen folder: exchanged at that name at the moment the folder is
// made. The folder put there keeps its mode; another user's gets nothing
// of the install; and nothing of the folder the run was making is left.
std::string folder_put_in_faults(const struct passwd* owner) {
  const auto set_up = [&](const Scene& s) {
    fs::create_directory(s.chosen / "private");
    fs::permissions(s.chosen / "private", static_cast<fs::perms>(0700));
    if (owner) {
      EXPECT_EQ(chown((s.chosen / "private").c_str(), owner->pw_uid, owner->pw_gid), 0);
    }
  };
  const std::vector<long> folders = steps_of(traced_kinds(set_up), "folder");
  if (folders.empty()) return "the install made no folder\n";
  const Scene scene("put-in");
  set_up(scene);
  const Identity put = identity_of(scene.chosen / "private");
  bool done = false;
  // The first folder made in the chosen folder is the maker's.
  const ChildEnd end = run_stopped(scene, folders, [&] {
    if (!done && names_in(scene.chosen) != std::set<std::string>{"private"}) {
      put_at(scene.chosen / "private", scene.chosen / "Tarvel");
      done = true;
    }
  });
  std::string faults;
  if (!done) return "no folder was made in the chosen folder\n" + end.output;
  if (identity_of(scene.chosen / "Tarvel") != put) faults += "the folder put at Tarvel is not as it was\n";
  const std::set<std::string> expected = {"Tarvel", scene.plugin().filename().string()};
  if (names_in(scene.chosen) != expected) {
    faults += "the chosen folder holds:";
    for (const std::string& name : names_in(scene.chosen)) faults += " \"" + name + "\"";
    faults += "\n";
  }
  if (!scene.holds_new_plugin()) faults += "the plug-in is not the new one\n";
  if (owner) {
    if (!fs::is_empty(scene.chosen / "Tarvel")) faults += "the install put files into the other user's folder\n";
    if (end.exit_code == 0) faults += "the run said it installed everything\n";
  } else if (end.exit_code != 0) {
    faults += "the run failed:\n" + end.output;
  }
  return faults;
}

TEST(InstallerMakingFolders, AFolderOfTheUsersPutWhereOneIsBeingMadeKeepsItsMode) {
  EXPECT_EQ(folder_put_in_faults(nullptr), "");
}

TEST(InstallerMakingFolders, AnotherUsersFolderPutWhereOneIsBeingMadeKeepsItsModeAndGetsNothing) {
  if (getuid() != 0) GTEST_SKIP() << "another user's folder needs root to make: run as root";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  EXPECT_EQ(folder_put_in_faults(nobody), "");
}

// A run ended as it makes a folder leaves it under its private name; the
// next run into the folder removes it and installs whole.
TEST(InstallerMakingFolders, AFolderLeftHalfMadeByAnEndedRunIsClearedByTheNext) {
  const Planting nothing = [](const Scene&) {};
  const std::vector<long> folders = steps_of(traced_kinds(nothing), "folder");
  const Scene scene("ended");
  bool ended = false;
  {
    ChildOptions options = scene.options("ended");
    std::string list;
    for (long step : folders) list += (list.empty() ? "" : ",") + std::to_string(step);
    options.environment["VELBRIN_STOP_AT"] = list;
    installer_e2e::Child child(options);
    const std::set<std::string> plugin_alone = {scene.plugin().filename().string()};
    while (!ended && child.wait_stopped()) {
      const std::set<std::string> names = names_in(scene.chosen);
      if (!names.empty() && names != plugin_alone) {
        child.kill_now();
        ended = true;
      } else {
        ::kill(child.pid(), SIGCONT);
      }
    }
    child.wait();
  }
  ASSERT_TRUE(ended) << "no folder was made in the chosen folder";
  std::set<std::string> left = names_in(scene.chosen);
  left.erase(scene.plugin().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(*left.begin(), "Tarvel");
  installer_e2e::Child again(scene.options("again"));
  const ChildEnd end = again.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(names_in(scene.chosen), (std::set<std::string>{"Tarvel", scene.plugin().filename().string()}));
  for (const installer_e2e::Target& t : installer_e2e::targets()) {
    EXPECT_EQ(read_bytes(in_folder(scene.chosen, t)), t.new_bytes) << t.pattern;
  }
}

// A folder stands at the plug-in's name: it is kept in the trash by a
// rename into the entry it reserved. Something put at that entry's name
// after the reservation (by anything that reserved none) stays as it is,
// and the folder is kept under the next free name.
TEST(InstallerKeepingInTheTrash, AnItemPutAtTheReservedEntryStaysAndTheFolderIsKeptBesideIt) {
  const Planting folder_at_name = [](const Scene& s) { write_text(s.plugin() / "notes.txt", "the user's notes\n"); };
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> put;
  };
  const std::vector<Case> cases = {
      {"a file", [](const fs::path& at) { write_text(at, "put there\n"); }},
      {"an empty folder", [](const fs::path& at) { fs::create_directory(at); }},
  };
  const std::vector<long> trash_steps = steps_of(traced_kinds(folder_at_name), "trash");
  ASSERT_EQ(trash_steps.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene scene("entry");
    folder_at_name(scene);
    fs::path planted;
    Identity put;
    const ChildEnd end = run_stopped(scene, trash_steps, [&] {
      // The entry reserved: its info is there, its item not yet.
      for (const fs::path& kept : kept_for(scene, scene.plugin()))
        if (!fs::exists(fs::symlink_status(kept))) planted = kept;
      ASSERT_FALSE(planted.empty()) << "no entry is reserved";
      c.put(planted);
      put = identity_of(planted);
    });
    EXPECT_EQ(end.exit_code, 0) << end.output;
    EXPECT_EQ(identity_of(planted), put) << planted;
    if (fs::is_regular_file(planted)) {
      EXPECT_EQ(installer_e2e::read_text(planted), "put there\n");
    }
    bool folder_kept = false;
    for (const fs::path& kept : kept_for(scene, scene.plugin()))
      folder_kept = folder_kept || installer_e2e::read_text(kept / "notes.txt") == "the user's notes\n";
    EXPECT_TRUE(folder_kept) << "the folder at the plug-in's name is in no entry";
    EXPECT_TRUE(scene.holds_new_plugin());
  }
}

// Something appears at the plug-in's name after the install looked there:
// the last move takes it for something to keep, not for a free name, and
// it ends in the trash with the plug-in's path, the new plug-in at the name.
TEST(InstallerKeepingInTheTrash, WhatAppearsAtThePluginsNameAfterTheLookIsKeptNotReplaced) {
  struct Case {
    const char* name;
    Planting set_up;
    // The steps at which the move may be stopped, of a traced install.
    std::function<std::vector<long>(const std::vector<std::string>& kinds)> steps;
    // Whether the run is at the plug-in's last move now.
    std::function<bool(const Scene&)> at_move;
  };
  const auto plugin_waiting = [](const Scene& s) {
    for (const fs::directory_entry& e : fs::directory_iterator(s.tmp))
      if (read_bytes(e.path()) == plugin_target().new_bytes) return true;
    return false;
  };
  const std::vector<Case> cases = {
      {"the name found free", [](const Scene&) {},
       [](const std::vector<std::string>& kinds) { return steps_of(kinds, "rename"); },
       [&](const Scene& s) { return !fs::exists(fs::symlink_status(s.plugin())) && plugin_waiting(s); }},
      {"a folder found there and moved into the trash",
       [](const Scene& s) { write_text(s.plugin() / "notes.txt", "the user's notes\n"); },
       [](const std::vector<std::string>& kinds) {
         const std::vector<long> trash = steps_of(kinds, "trash");
         const std::vector<long> renames = trash.empty() ? trash : steps_of(kinds, "rename", trash.front());
         return renames.empty() ? renames : std::vector<long>{renames.front()};
       },
       [](const Scene&) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<long> steps = c.steps(traced_kinds(c.set_up));
    ASSERT_FALSE(steps.empty());
    const Scene scene("appears");
    c.set_up(scene);
    bool appeared = false;
    const ChildEnd end = run_stopped(scene, steps, [&] {
      if (appeared || !c.at_move(scene)) return;
      write_text(scene.plugin(), "appeared since\n");
      appeared = true;
    });
    ASSERT_TRUE(appeared) << "the run was never stopped at the plug-in's move";
    EXPECT_EQ(end.exit_code, 0) << end.output;
    EXPECT_TRUE(scene.holds_new_plugin());
    std::vector<std::string> kept;
    for (const fs::path& item : kept_for(scene, scene.plugin()))
      kept.push_back(fs::is_directory(item) ? installer_e2e::read_text(item / "notes.txt") : read_bytes(item));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "appeared since\n"), 1);
  }
}

// Something stands at the plug-in's name when the install looks, and is
// gone by the time the install keeps it in the trash: nothing is left to
// keep, and the plug-in moves to the name, now free.
TEST(InstallerKeepingInTheTrash, WhatGoesFromThePluginsNameBeforeItIsKeptNeedsNoKeeping) {
  const Planting link_at_name = [](const Scene& s) { fs::create_symlink(s.base / "elsewhere.so", s.plugin()); };
  const std::vector<long> trash_steps = steps_of(traced_kinds(link_at_name), "trash");
  ASSERT_EQ(trash_steps.size(), 1u);
  const Scene scene("vanishes");
  link_at_name(scene);
  const ChildEnd end = run_stopped(scene, trash_steps, [&] { fs::remove(scene.plugin()); });
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_TRUE(scene.holds_new_plugin());
  EXPECT_TRUE(kept_for(scene, scene.plugin()).empty());
}

}  // namespace
