// The built installer run by a Linux user in a home it has never seen,
// under a umask that keeps everything private: what the install leaves in
// that home besides the plug-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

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

// The proposed folder accepted: the plug-in goes into ~/.vst, made for it
// and readable by the hosts of every user; the release notes are an entry
// of the desktop's menu; the program's own data folder holds its registry
// and nothing else (no emulated drive, no start menu of another system).
TEST(InstallerInAFreshHome, LeavesTheMenuEntryTheRegistryAndAFolderEveryoneReads) {
  const fs::path scratch = win32test::world_folder();
  const fs::path home = scratch / "home";
  fs::remove_all(home);
  fs::create_directories(home);

  installer_e2e::ChildOptions options;
  options.world = scratch / "run";
  options.home = home;
  options.pages = scratch / "pages";
  const mode_t umask_before = umask(077);
  installer_e2e::Child child(options);
  umask(umask_before);
  ASSERT_TRUE(child.started());
  const installer_e2e::ChildEnd end = child.wait();
  ASSERT_EQ(end.exit_code, 0) << end.output;

  const fs::path vst = home / ".vst";
  EXPECT_EQ(installer_e2e::read_bytes(installer_e2e::in_folder(vst, installer_e2e::plugin_target())),
            installer_e2e::plugin_target().new_bytes);
  EXPECT_EQ(mode_of(vst), 0755u);

  const fs::path entry = home / ".local/share/applications/tarvel-velbrin-vst2-release-notes.desktop";
  const std::string entry_text = installer_e2e::read_text(entry);
  EXPECT_NE(entry_text.find("\nExec=xdg-open \"" + (vst / "Tarvel/Velbrin VST2/readme.txt").string() + "\"\n"),
            std::string::npos)
      << entry_text;

  const fs::path data = home / ".local/share/velbrin";
  EXPECT_TRUE(fs::is_directory(data / "registry"));
  EXPECT_EQ(items_below(data, "registry"), "");
}

}  // namespace
