// The built installer run by a Linux user in a home it has never seen (or
// one whose menu folder holds folders of the user's own), under a umask
// that keeps everything private: what the install leaves in that home
// besides the plug-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "installer_child.h"
#include "installer_world.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every item below `root` (links not followed) but those below `kept`
// there, one relative path a line.
std::string items_below(const fs::path& root, const fs::path& kept) {
  std::string items;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const fs::path item = fs::relative(it->path(), root);
    if (*item.begin() != kept) items += item.string() + "\n";
  }
  return items;
}

// Every item below `root` (links not followed), sorted, one relative path a
// line; folders end with '/'.
std::string tree_below(const fs::path& root) {
  std::set<std::string> items;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    items.insert(fs::relative(it->path(), root).string() + (it->is_directory() && !it->is_symlink() ? "/" : ""));
  std::string text;
  for (const std::string& item : items) text += item + "\n";
  return text;
}

constexpr const char* kEntry = "tarvel-velbrin-vst2-release-notes.desktop";

// The installer run headless in `home`, with no world: its end.
installer_e2e::ChildEnd install_into(const fs::path& scratch, const fs::path& home) {
  installer_e2e::ChildOptions options;
  options.world = scratch / "run";
  options.home = home;
  options.pages = scratch / "pages";
  installer_e2e::Child child(options);
  if (!child.started()) return {};
  return child.wait();
}

// The proposed folder accepted: the plug-in goes into ~/.vst, made for it
// and readable by the hosts of every user; the release notes are an entry
// of the desktop's menu; the program's own data folder holds its registry
// and nothing else (no emulated drive, no start menu of another system).
TEST(InstallerInAFreshHome, LeavesTheMenuEntryTheRegistryAndAFolderEveryoneReads) {
  const fs::path scratch = win32test::world_folder();
  const fs::path home = scratch / "home";
  fs::remove_all(home);
  fs::create_directories(home);

  const mode_t umask_before = umask(077);
  const installer_e2e::ChildEnd end = install_into(scratch, home);
  umask(umask_before);
  ASSERT_EQ(end.exit_code, 0) << end.output;

  const fs::path vst = home / ".vst";
  EXPECT_EQ(installer_e2e::read_bytes(installer_e2e::in_folder(vst, installer_e2e::plugin_target())),
            installer_e2e::plugin_target().new_bytes);
  EXPECT_EQ(mode_of(vst), 0755u);

  // The menu's submenus are its directory entries: no folder of them is
  // left beside the entry.
  const fs::path applications = home / ".local/share/applications";
  EXPECT_EQ(tree_below(applications), std::string(kEntry) + "\n");
  const fs::path entry = applications / kEntry;
  const std::string entry_text = installer_e2e::read_text(entry);
  EXPECT_NE(entry_text.find("\nExec=xdg-open \"" + (vst / "Tarvel/Velbrin VST2/readme.txt").string() + "\"\n"),
            std::string::npos)
      << entry_text;

  const fs::path data = home / ".local/share/velbrin";
  EXPECT_TRUE(fs::is_directory(data / "registry"));
  EXPECT_EQ(items_below(data, "registry"), "");
}

// What the user had below the menu's folder before the install stays as it
// was, empty or not; only the folders the install itself made there, and
// left empty, are gone.
TEST(InstallerInAFreshHome, KeepsTheMenuFoldersTheUserHad) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // made by the user before the install
    std::vector<std::string> files;
    std::string after;  // below applications, as tree_below lists it
  };
  const std::string entry = std::string(kEntry) + "\n";
  const Case cases[] = {
      {"empty Tarvel", {"Tarvel"}, {}, "Tarvel/\n" + entry},
      {"Tarvel holding a file", {"Tarvel"}, {"Tarvel/notes.txt"}, "Tarvel/\nTarvel/notes.txt\n" + entry},
      {"empty Tarvel/Velbrin VST2",
       {"Tarvel", "Tarvel/Velbrin VST2"},
       {},
       "Tarvel/\nTarvel/Velbrin VST2/\n" + entry},
      {"Tarvel/Velbrin VST2 holding an entry",
       {"Tarvel", "Tarvel/Velbrin VST2"},
       {"Tarvel/Velbrin VST2/old.desktop"},
       "Tarvel/\nTarvel/Velbrin VST2/\nTarvel/Velbrin VST2/old.desktop\n" + entry},
      {"another menu's folder", {"Other"}, {"Other/kept.desktop"}, "Other/\nOther/kept.desktop\n" + entry},
  };
  const fs::path scratch = win32test::world_folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path home = scratch / "home";
    fs::remove_all(home);
    const fs::path applications = home / ".local/share/applications";
    fs::create_directories(applications);
    for (const std::string& folder : c.folders) fs::create_directory(applications / folder);
    for (const std::string& file : c.files) std::ofstream(applications / file) << "the user's\n";

    const installer_e2e::ChildEnd end = install_into(scratch, home);
    ASSERT_EQ(end.exit_code, 0) << end.output;
    EXPECT_EQ(tree_below(applications), c.after);
    for (const std::string& file : c.files) EXPECT_EQ(installer_e2e::read_text(applications / file), "the user's\n");
  }
}

}  // namespace
