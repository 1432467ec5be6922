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

#include "install_scene.h"
#include "installer_child.h"
#include "installer_world.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::Target;
using installer_e2e::changes;
using installer_e2e::in_folder;
using installer_e2e::placed_faults;
using installer_e2e::plugin_target;
using installer_e2e::write_text;

// Where the users meet: the scene's place, holding root's home, temporary
// folder and a folder of root's own (a readme and a file only root may read:
// where a planted link would send the install), another folder of root's
// elsewhere, and `t`, which every user may write. In `t` lies the chosen
// folder, `shared`, the folder the user means, with the old release in it.
struct Scene : installer_e2e::Scene {
  const fs::path roots, elsewhere, t;

  explicit Scene(const std::string& name)
      : installer_e2e::Scene("typed-" + name, fs::path("t") / "shared"),
        roots(base / "roots"),
        elsewhere(base / "elsewhere" / "plugins"),
        t(base / "t") {
    for (const fs::path& p : {roots, elsewhere}) fs::create_directories(p);
    fs::permissions(t, static_cast<fs::perms>(0777));
    installer_e2e::make_roots_own(roots);
    with_old_release();
  }

  // Everything but the folder meant and what root's run keeps for itself.
  std::map<std::string, std::string> outside() const {
    return installer_e2e::snapshot(base, {chosen, home, tmp, work});
  }

  ChildEnd install(const std::string& typed) const {
    write_text(input(), installer_e2e::typing_input(typed));
    installer_e2e::Child child(options("run"));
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
      {"S/sub/../.", [](const Scene& s) { fs::create_directory(s.chosen / "sub"); },
       [&](const Scene& s) { return (s.chosen / "sub/../.").string(); }},
      {"S/../../... above the root, then down to S by name", plant_xyz,
       [&](const Scene& s) {
         std::string typed = s.chosen.string();
         for (auto it = s.chosen.begin(); it != s.chosen.end(); ++it) typed += "/../..";
         return typed + s.chosen.string() + "/";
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
    EXPECT_EQ(placed_faults(scene.chosen), "");
    // The one entry of root's trash names the plug-in's plain path and holds the old plug-in.
    std::string trash;
    for (const testsupport::TrashEntry& e : testsupport::trash_entries(scene.home / ".local/share/Trash"))
      trash += e.path + (e.content == plugin_target().old_bytes ? " (the old plug-in)" : "") + "\n";
    EXPECT_EQ(trash, in_folder(scene.chosen, plugin_target()).string() + " (the old plug-in)\n");
    EXPECT_EQ(changes(before, scene.outside()), "");
    EXPECT_EQ(moves_not_by_name(log), "");
  }
}

}  // namespace
