// The folder typed on the folder page in its many spellings ("..", one or
// more in a row, after a missing folder, a link or a file, above the root;
// a trailing "/." after a ".."), by root, in a folder where another user
// may write and has planted folders and links: the install goes into the
// folder the typed name says and nowhere else. The old plug-in is kept in
// root's trash under that folder's plain path, nothing is made or changed
// outside the folder, and root's own folder stays as it was. The other user
// is nobody; the case needs the test run as root (as the project's CI runs it).
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "installer_child.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using installer_e2e::Target;
using installer_e2e::in_folder;
using installer_e2e::plugin_target;
using installer_e2e::read_bytes;
using installer_e2e::write_text;

// What differs between two snapshots, one line per item.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string out;
  for (const auto& [path, item] : before) {
    auto found = after.find(path);
    if (found == after.end()) {
      out += path + " is gone\n";
    } else if (found->second != item) {
      out += path + " changed\n";
    }
  }
  for (const auto& [path, item] : after)
    if (!before.count(path)) out += path + " is new\n";
  return out;
}

// Each target new below `folder`, in real folders (no link on the way).
std::string placed_faults(const fs::path& folder) {
  std::string faults;
  for (const Target& t : installer_e2e::targets()) {
    const fs::path path = in_folder(folder, t);
    for (fs::path up = path.parent_path(); up != folder && up.string().size() > folder.string().size();
         up = up.parent_path())
      if (!fs::is_directory(fs::symlink_status(up))) faults += up.string() + " is no real folder\n";
    if (!fs::is_regular_file(fs::symlink_status(path)) || read_bytes(path) != t.new_bytes)
      faults += path.string() + " is not the new file\n";
  }
  return faults;
}

// Root's trash: the original path of each entry (its info's Path=, as a
// trash reader takes it back) and what the entry holds.
std::map<std::string, std::string> trash_of(const fs::path& home) {
  std::map<std::string, std::string> entries;
  const fs::path trash = home / ".local/share/Trash";
  std::error_code error;
  for (fs::directory_iterator it(trash / "info", error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".trashinfo") continue;
    const std::string info = read_bytes(it->path());
    const size_t at = info.find("\nPath=");
    if (at == std::string::npos) continue;
    const size_t line_end = info.find('\n', at + 1);
    const std::string path = installer_e2e::percent_decoded(info.substr(at + 6, line_end - at - 6));
    entries[path] = read_bytes(trash / "files" / it->path().stem());
  }
  return entries;
}

// Where the users meet: a base every user may enter, holding root's home,
// temporary folder and a folder of root's own (a readme and a file only root
// may read: where a planted link would send the install), another folder of
// root's elsewhere, and `t`, which every user may write. In `t` lies `shared`,
// the folder the user means, with the old release in it.
struct Scene {
  fs::path base, home, tmp, work, roots, elsewhere, t, shared;

  explicit Scene(const std::string& name) {
    base = fs::temp_directory_path() / ("velbrin-typed-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(base);
    home = base / "home";
    tmp = base / "tmp";
    work = base / "test";
    roots = base / "roots";
    elsewhere = base / "elsewhere" / "plugins";
    t = base / "t";
    shared = t / "shared";
    for (const fs::path& p : {home, tmp, work, roots, elsewhere, shared}) fs::create_directories(p);
    fs::permissions(base, static_cast<fs::perms>(0755));
    fs::permissions(tmp, static_cast<fs::perms>(0700));
    fs::permissions(t, static_cast<fs::perms>(0777));
    write_text(roots / "readme.txt", "root's own readme\n");
    write_text(roots / "secret", "root's secret\n");
    fs::permissions(roots / "secret", static_cast<fs::perms>(0600));
    for (const Target& target : installer_e2e::targets()) write_text(in_folder(shared, target), target.old_bytes);
  }
  ~Scene() { fs::remove_all(base); }

  // Everything but the folder meant and what root's run keeps for itself.
  std::map<std::string, std::string> outside() const {
    return installer_e2e::snapshot(base, {shared, home, tmp, work});
  }

  ChildEnd install(const std::string& typed) const {
    write_text(work / "typed.txt", installer_e2e::typing_input(typed));
    ChildOptions options;
    options.world = work / "run";
    options.home = home;
    options.input = work / "typed.txt";
    options.pages = home / "pages";
    options.environment["TMPDIR"] = tmp.string();
    installer_e2e::Child child(options);
    EXPECT_TRUE(child.started());
    return child.wait();
  }
};

// The log's lines that move a file name its target by name, as it is
// reached: the first that does not, and how many do not.
std::string moves_not_by_name(const std::string& log) {
  std::string first;
  int count = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    if (line.find("Moving ") == std::string::npos) continue;
    const size_t to = line.find(" to ");
    const std::string target = to == std::string::npos ? line : line.substr(to + 4);
    if (target.find("\\..") != std::string::npos || target.find("/..") != std::string::npos ||
        target.find("\\.\\") != std::string::npos || target.find("\\\\", 1) != std::string::npos ||
        target.find("//") != std::string::npos) {
      if (count++ == 0) first = line;
    }
  }
  return count == 0 ? std::string() : std::to_string(count) + " lines, the first: " + first;
}

TEST(InstallerTypedSpellings, EachSpellingInstallsIntoTheFolderItNamesAndKeepsTheOldPluginUnderItsPlainPath) {
  if (getuid() != 0) GTEST_SKIP() << "the other user's plants need a second user: run as root";
  const struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const auto own = [&](const fs::path& path) {
    ASSERT_EQ(lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
  };
  // Nobody's folders X/Y/Z in `t`, and in each the folder a wrong reading
  // of the ".."s would reach, its product folder a link to root's folder.
  const auto plant_xyz = [&](const Scene& s) {
    fs::create_directories(s.t / "X" / "Y" / "Z");
    for (const fs::path& folder : {s.t / "X", s.t / "X" / "Y"}) {
      fs::create_directories(folder / "shared" / "Tarvel");
      fs::create_directory_symlink(s.roots, folder / "shared" / "Tarvel" / "Velbrin VST2");
    }
    for (const fs::path& p : {s.t / "X", s.t / "X/Y", s.t / "X/Y/Z", s.t / "X/shared", s.t / "X/shared/Tarvel",
                              s.t / "X/shared/Tarvel/Velbrin VST2", s.t / "X/Y/shared", s.t / "X/Y/shared/Tarvel",
                              s.t / "X/Y/shared/Tarvel/Velbrin VST2"})
      own(p);
  };
  const std::string name = "shared";
  struct Case {
    const char* name;
    std::function<void(const Scene&)> plant;
    std::function<std::string(const Scene&)> typed;
  };
  const std::vector<Case> cases = {
      {"X/Y/../../S", plant_xyz, [&](const Scene& s) { return (s.t / "X/Y/../.." / name).string(); }},
      {"X/Y/Z/../../../S/", plant_xyz, [&](const Scene& s) { return (s.t / "X/Y/Z/../../.." / name).string() + "/"; }},
      {"N/../S with no N", [](const Scene&) {}, [&](const Scene& s) { return (s.t / "nox/.." / name).string(); }},
      {"LS/../S with LS a link to a folder elsewhere",
       [&](const Scene& s) {
         fs::create_directory_symlink(s.elsewhere, s.t / "LS");
         own(s.t / "LS");
       },
       [&](const Scene& s) { return (s.t / "LS/.." / name).string(); }},
      {"F/../S with F a file",
       [&](const Scene& s) {
         write_text(s.t / "notes.txt", "nobody's notes\n");
         own(s.t / "notes.txt");
       },
       [&](const Scene& s) { return (s.t / "notes.txt/.." / name).string(); }},
      {"S/sub/../.", [](const Scene& s) { fs::create_directory(s.shared / "sub"); },
       [&](const Scene& s) { return (s.shared / "sub/../.").string(); }},
      {"S/../../... above the root, then down to S by name", plant_xyz,
       [&](const Scene& s) {
         std::string typed = s.shared.string();
         for (auto it = s.shared.begin(); it != s.shared.end(); ++it) typed += "/../..";
         return typed + s.shared.string() + "/";
       }},
  };
  int round = 0;
  for (const Case& c : cases) {
    const Scene scene(std::to_string(round++));
    c.plant(scene);
    const std::string typed = c.typed(scene);
    SCOPED_TRACE(std::string(c.name) + ": typed " + typed);
    const auto before = scene.outside();
    const ChildEnd end = scene.install(typed);
    const std::string log = installer_e2e::read_text(scene.home / ".config/Tarvel/PluginInstaller/log.txt");

    EXPECT_EQ(end.exit_code, 0) << end.output;
    EXPECT_EQ(end.output.find("was not installed"), std::string::npos) << end.output;
    EXPECT_EQ(placed_faults(scene.shared), "");
    const std::string plugin = in_folder(scene.shared, plugin_target()).string();
    const auto trash = trash_of(scene.home);
    EXPECT_EQ(trash.size(), 1u);
    auto kept = trash.find(plugin);
    if (kept == trash.end()) {
      std::string paths;
      for (const auto& entry : trash) paths += entry.first + "\n";
      ADD_FAILURE() << "no trash entry names " << plugin << "; they name:\n" << paths;
    } else {
      EXPECT_TRUE(kept->second == plugin_target().old_bytes) << "the trash entry is not the old plug-in";
    }
    EXPECT_EQ(changes(before, scene.outside()), "");
    EXPECT_EQ(moves_not_by_name(log), "");
  }
}

}  // namespace
