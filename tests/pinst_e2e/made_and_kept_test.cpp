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
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hang_limit.h"
#include "installer_child.h"
#include "install_scene.h"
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

// A place the test's users share, whose chosen folder every user may
// write (no sticky bit: anyone may rename anything in it).
struct Scene : installer_e2e::Scene {
  explicit Scene(const std::string& name) : installer_e2e::Scene("made-" + name) { shared(0777); }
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
// stop `at_stop` may change what is around the run, and answers whether the
// run goes on (else it is killed there, as a user or a crash may end it).
ChildEnd run_stopped(const Scene& scene, const std::vector<long>& steps, const std::function<bool()>& at_stop,
                     const std::string& run = "stopped") {
  ChildOptions options = scene.options(run);
  std::string list;
  for (long step : steps) list += (list.empty() ? "" : ",") + std::to_string(step);
  options.environment["VELBRIN_STOP_AT"] = list;
  installer_e2e::Child child(options);
  EXPECT_TRUE(child.started());
  for (size_t i = 0; i < steps.size() && child.wait_stopped(); ++i) {
    if (!at_stop()) {
      child.kill_now();
      break;
    }
    ::kill(child.pid(), SIGCONT);
  }
  return child.wait();
}

// The same, the run going on at every stop.
ChildEnd run_stopped(const Scene& scene, const std::vector<long>& steps, const std::function<void()>& at_stop) {
  return run_stopped(scene, steps, std::function<bool()>([&] {
                       at_stop();
                       return true;
                     }));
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

// The private folders the installer makes its folders in, beside them.
bool is_workshop(const std::string& name) { return name.rfind(".velbrin-folder-", 0) == 0; }

// The first workshop in `folder`, "" where none is.
std::string workshop_in(const fs::path& folder) {
  for (const std::string& name : names_in(folder))
    if (is_workshop(name)) return name;
  return {};
}

// Where in the chosen folder the item `id` is now, "" where it is gone.
std::string name_of(const fs::path& folder, const Identity& id) {
  for (const std::string& name : names_in(folder))
    if (identity_of(folder / name) == id) return name;
  return {};
}

// A folder put where the install makes its folder "Tarvel" in the chosen
// folder, which anyone may write: at the workshop's name as the workshop is
// made (before the run opens it), or at "Tarvel" as the folder made in the
// workshop is about to be renamed there.
struct FolderPut {
  const char* name;
  const char* step;  // "workshop" or "folder"
  mode_t mode;
  bool holds_file;
  bool run_installs;  // the run installs whole (else it fails and says why)
  bool may_go;        // the folder may be gone, as the workshop it served as
};

// What is wrong after `c`'s folder (of `owner`, or the user's own where
// none is given) was put there. It keeps its mode and what it holds,
// whatever the run did; the run either installs whole into folders of its
// own or says that the folder was put there.
std::string folder_put_in_faults(const FolderPut& c, const struct passwd* owner) {
  const auto set_up = [&](const Scene& s) {
    fs::create_directory(s.chosen / "private");
    fs::permissions(s.chosen / "private", static_cast<fs::perms>(c.mode));
    if (c.holds_file) write_text(s.chosen / "private" / "notes.txt", "the owner's notes\n");
    if (owner) {
      EXPECT_EQ(chown((s.chosen / "private").c_str(), owner->pw_uid, owner->pw_gid), 0);
    }
  };
  const std::vector<long> steps = steps_of(traced_kinds(set_up), c.step);
  if (steps.empty()) return std::string("the install made no ") + c.step + "\n";
  const Scene scene("put-in");
  set_up(scene);
  const Identity put = identity_of(scene.chosen / "private");
  const std::set<std::string> held = names_in(scene.chosen / "private");
  bool done = false;
  const ChildEnd end = run_stopped(scene, steps, [&] {
    const std::string workshop = workshop_in(scene.chosen);
    if (done || workshop.empty()) return;
    put_at(scene.chosen / "private", scene.chosen / (std::string(c.step) == "workshop" ? workshop : "Tarvel"));
    done = true;
  });
  if (!done) return "no folder was being made in the chosen folder\n" + end.output;
  std::string faults;
  const std::string now = name_of(scene.chosen, put);
  if (now.empty() && !c.may_go) faults += "the folder put there is gone or not as it was\n";
  if (!now.empty()) {
    std::set<std::string> holds = names_in(scene.chosen / now);
    // One put at the folder's name that the run may use holds what it installs too.
    if (c.run_installs && now == "Tarvel") holds.erase("Velbrin VST2");
    if (holds != held) faults += "the folder put there does not hold what it held\n";
    if (c.holds_file && installer_e2e::read_text(scene.chosen / now / "notes.txt") != "the owner's notes\n")
      faults += "the file in the folder put there changed\n";
  }
  if (c.run_installs) {
    if (end.exit_code != 0) faults += "the run failed:\n" + end.output;
    for (const installer_e2e::Target& t : installer_e2e::targets())
      if (read_bytes(in_folder(scene.chosen, t)) != t.new_bytes) faults += t.pattern + " is not the new one\n";
    if (now != "Tarvel" && (identity_of(scene.chosen / "Tarvel").mode & 07777) != 0755)
      faults += "the install's folder is not open to all\n";
  } else {
    if (end.exit_code == 0) faults += "the run said it installed everything\n";
    if (end.output.find("Another folder was put where the install was making its own") == std::string::npos)
      faults += "the run does not say why:\n" + end.output;
  }
  if (!scene.holds_new_plugin()) faults += "the plug-in is not the new one\n";
  return faults;
}

// Folders of the user's put where the install is making one, at every
// name it uses for it: a private one is never used, and keeps its mode and
// what it holds; one open to all (as another run of the install makes it
// at the same moment) is installed into.
TEST(InstallerMakingFolders, AFolderOfTheUsersPutWhereOneIsBeingMadeKeepsItsModeAndWhatItHolds) {
  const std::vector<FolderPut> cases = {
      {"a private folder at the folder's name", "folder", 0700, false, false, false},
      {"a private folder holding a file at the folder's name", "folder", 0700, true, false, false},
      {"a folder open to all at the folder's name", "folder", 0755, false, true, false},
      {"a private folder holding a file at the workshop's name", "workshop", 0700, true, true, false},
      {"a folder open to all at the workshop's name", "workshop", 0755, false, true, false},
      {"an empty private folder at the workshop's name", "workshop", 0700, false, true, true},
  };
  for (const FolderPut& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder_put_in_faults(c, nullptr), "");
  }
}

TEST(InstallerMakingFolders, AnotherUsersFolderPutWhereOneIsBeingMadeKeepsItsModeAndGetsNothing) {
  if (getuid() != 0) GTEST_SKIP() << "another user's folder needs root to make: run as root";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::vector<FolderPut> cases = {
      {"a private folder at the folder's name", "folder", 0700, true, false, false},
      {"a folder open to all at the folder's name", "folder", 0755, false, false, false},
      {"a private folder at the workshop's name", "workshop", 0700, false, true, false},
  };
  for (const FolderPut& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder_put_in_faults(c, nobody), "");
  }
}

// A run ended as it makes a folder leaves its workshop, holding the folder
// it made there; the next run into the folder removes both and installs
// whole.
TEST(InstallerMakingFolders, AFolderLeftHalfMadeByAnEndedRunIsClearedByTheNext) {
  const Planting nothing = [](const Scene&) {};
  const std::vector<long> folders = steps_of(traced_kinds(nothing), "folder");
  const Scene scene("ended");
  bool ended = false;
  run_stopped(
      scene, folders,
      [&] {
        ended = !workshop_in(scene.chosen).empty();
        return !ended;
      },
      "ended");
  ASSERT_TRUE(ended) << "no folder was made in the chosen folder";
  std::set<std::string> left = names_in(scene.chosen);
  left.erase(scene.plugin().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(is_workshop(*left.begin())) << *left.begin();
  installer_e2e::Child again(scene.options("again"));
  const ChildEnd end = again.wait();
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(names_in(scene.chosen), (std::set<std::string>{"Tarvel", scene.plugin().filename().string()}));
  for (const installer_e2e::Target& t : installer_e2e::targets()) {
    EXPECT_EQ(read_bytes(in_folder(scene.chosen, t)), t.new_bytes) << t.pattern;
  }
}

// A pid no process has now: one that ended.
pid_t ended_pid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Items named as any run's leftovers beside the folder and the plug-in it
// makes, in a folder every user may write with the sticky bit set: the
// user's own of runs that ended go, whatever they are named by; those a
// live run holds the lock of stay (the test holds it, as another run
// would); and, where `nobody` is given, nobody's stay, whatever they are
// named by.
void leftovers_cleared(const struct passwd* nobody) {
  const Scene scene("leftovers");
  fs::permissions(scene.chosen, static_cast<fs::perms>(01777));
  const std::string pid = std::to_string(ended_pid());
  const std::string plugin = scene.plugin().filename().string();
  const std::string random = "0123456789abcdef0123456789abcdef";
  struct Item {
    std::string name;
    bool folder, holds_made;  // a folder, holding the empty folder "made"
    enum { kEnded, kLive, kNobodys } whose;
  };
  const std::vector<Item> items = {
      {".velbrin-folder-" + pid + "-1", true, false, Item::kEnded},
      {".velbrin-folder-a" + random.substr(1), true, true, Item::kEnded},
      {plugin + ".mv" + pid + "-1", false, false, Item::kEnded},
      {plugin + ".mva" + random.substr(1), false, false, Item::kEnded},
      {".velbrin-folder-" + pid + "-2", true, false, Item::kLive},
      {".velbrin-folder-b" + random.substr(1), true, true, Item::kLive},
      {plugin + ".mvb" + random.substr(1), false, false, Item::kLive},
      {".velbrin-folder-" + pid + "-0", true, false, Item::kNobodys},
      {".velbrin-folder-c" + random.substr(1), true, false, Item::kNobodys},
      {".velbrin-folder-d" + random.substr(1), true, true, Item::kNobodys},
      {plugin + ".mv" + pid + "-0", false, false, Item::kNobodys},
      {plugin + ".mvc" + random.substr(1), false, false, Item::kNobodys},
  };
  std::vector<int> held;
  for (const Item& item : items) {
    if (item.whose == Item::kNobodys && !nobody) continue;
    const fs::path path = scene.chosen / item.name;
    if (item.folder) {
      fs::create_directory(path);
      if (item.holds_made) fs::create_directory(path / "made");
    } else {
      write_text(path, item.name + "\n");
    }
    if (item.whose == Item::kNobodys) {
      for (const fs::path& p : {path, path / "made"}) {
        if (fs::exists(p)) {
          EXPECT_EQ(lchown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << p;
        }
      }
    }
    if (item.whose == Item::kLive) {
      held.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
      EXPECT_EQ(flock(held.back(), LOCK_EX | LOCK_NB), 0) << path;
    }
  }
  installer_e2e::Child run(scene.options("run"));
  const ChildEnd end = run.wait();
  for (const int fd : held) close(fd);
  EXPECT_EQ(end.exit_code, 0) << end.output;
  EXPECT_TRUE(scene.holds_new_plugin());
  for (const Item& item : items) {
    if (item.whose == Item::kNobodys && !nobody) continue;
    const fs::path path = scene.chosen / item.name;
    if (item.whose == Item::kEnded) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << item.name;
    } else if (item.folder) {
      EXPECT_TRUE(fs::is_directory(path)) << item.name;
      EXPECT_EQ(fs::is_directory(path / "made"), item.holds_made) << item.name;
    } else {
      EXPECT_EQ(installer_e2e::read_text(path), item.name + "\n") << item.name;
    }
  }
}

TEST(InstallerMakingFolders, OnlyTheUsersOwnLeftoversOfEndedRunsAreCleared) { leftovers_cleared(nullptr); }

// The same among leftovers of another user, which only root can make.
TEST(InstallerMakingFolders, AnotherUsersLeftoversStayWhateverTheyAreNamedBy) {
  if (getuid() != 0) GTEST_SKIP() << "another user's leftovers need root to make: run as root";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  leftovers_cleared(nobody);
}

// The state (from /proc) and the children of each process.
struct ProcessTable {
  std::map<pid_t, char> state;
  std::multimap<pid_t, pid_t> children;
};

ProcessTable process_table() {
  ProcessTable table;
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", error)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end while it is read: its line is then short or empty.
    char line[512] = {};
    const int fd = open((e.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : read(fd, line, sizeof line - 1);
    if (fd >= 0) close(fd);
    const std::string stat = got > 0 ? std::string(line, static_cast<size_t>(got)) : std::string();
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    table.state[pid] = state;
    table.children.emplace(parent, pid);
  }
  return table;
}

// The lines of a run's step trace: each step's line is written as the step
// is let go, so a stop after more lines is a later step's.
size_t lines_of(const fs::path& trace) {
  const std::string text = installer_e2e::read_text(trace);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The process below `top` that is stopped once its trace holds `lines`
// lines; 0 where none stops before the hang margin or all have ended.
pid_t stopped_below(pid_t top, const fs::path& trace, size_t lines) {
  const auto deadline = testsupport::hang_deadline();
  while (std::chrono::steady_clock::now() < deadline) {
    const ProcessTable table = process_table();
    if (table.state.count(top) == 0 || table.state.at(top) == 'Z') return 0;
    std::vector<pid_t> below{top};
    for (size_t i = 0; i < below.size(); ++i) {
      const auto [from, to] = table.children.equal_range(below[i]);
      for (auto it = from; it != to; ++it) below.push_back(it->second);
    }
    for (size_t i = 1; i < below.size(); ++i)
      if (table.state.at(below[i]) == 'T' && lines_of(trace) >= lines) return below[i];
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}

// A run in a pid namespace of its own (a container or sandbox sharing the
// folder) stopped as it is about to name the folder it made, holding its
// workshop, while another run installs into the same folder: the live one
// keeps its workshop and both install; one killed there has its workshop
// cleared by the next. Its pid in its namespace is one that no process has
// here (live) or this test's own (killed), so that a pid would say the
// opposite either way.
TEST(InstallerMakingFolders, ARunInAnotherPidNamespaceIsToldLiveOrEndedByItsLock) {
  if (getuid() != 0) GTEST_SKIP() << "a pid namespace of its own needs root: run as root";
  const Planting nothing = [](const Scene&) {};
  const std::vector<long> folders = steps_of(traced_kinds(nothing), "folder");
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "live");
    const Scene scene(killed ? "ns-killed" : "ns-live");
    pid_t inner_pid = getpid();
    if (!killed)
      for (inner_pid = 30000; inner_pid > 1000 && (::kill(inner_pid, 0) == 0 || errno != ESRCH); --inner_pid) {
      }
    ChildOptions options = scene.options("inner");
    std::string list;
    for (long step : folders) list += (list.empty() ? "" : ",") + std::to_string(step);
    options.environment["VELBRIN_STOP_AT"] = list;
    options.trace = scene.work / "inner.trace";
    // Its own /proc too, as a container has: what reads the process's own
    // entries there (a sanitizer's leak check) finds them.
    options.wrapper = {"/usr/bin/unshare", "--pid", "--fork", "--mount-proc", "/bin/sh", "-c",
                       "echo " + std::to_string(inner_pid - 1) + " > /proc/sys/kernel/ns_last_pid && \"$0\"; exit $?"};
    installer_e2e::Child inner(options);
    ASSERT_TRUE(inner.started());
    pid_t stopped = 0;
    for (size_t lines = 0; (stopped = stopped_below(inner.pid(), options.trace, lines)) != 0 &&
                           workshop_in(scene.chosen).empty();) {
      lines = lines_of(options.trace) + 1;
      ::kill(stopped, SIGCONT);
    }
    ASSERT_NE(stopped, 0) << "the run in its own pid namespace never made a folder in the chosen folder\n"
                          << inner.wait().output;
    if (killed) {
      ::kill(stopped, SIGKILL);
      inner.wait();
    }
    installer_e2e::Child outer(scene.options("outer"));
    const ChildEnd outer_end = outer.wait();
    EXPECT_EQ(outer_end.exit_code, 0) << outer_end.output;
    if (!killed) {
      // On through its later stops, to its end.
      while (stopped != 0) {
        const size_t lines = lines_of(options.trace) + 1;
        ::kill(stopped, SIGCONT);
        stopped = stopped_below(inner.pid(), options.trace, lines);
      }
      const ChildEnd inner_end = inner.wait();
      EXPECT_EQ(inner_end.exit_code, 0) << inner_end.output;
    }
    EXPECT_EQ(names_in(scene.chosen), (std::set<std::string>{"Tarvel", scene.plugin().filename().string()}));
    for (const installer_e2e::Target& t : installer_e2e::targets())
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
