// The built installer run headless as a child process, in a fresh world
// whose proposed VST folder holds an older release: the accept input the
// program carries, and a table of other inputs a user might give.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "PngFile.h"
#include "install_page.h"
#include "installer_child.h"
#include "installer_world.h"
#include "link_target.h"
#include "trash_entries.h"
#include "nuv/sys/PersistentKeyList.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using installer_e2e::ChildEnd;
using installer_e2e::ChildOptions;
using Strings = std::vector<std::string>;

const Strings kAllPages = {"welcome.png", "licence.png", "folder.png", "install.png", "end.png"};

// The test's own world: the registry and the shell are read through the
// stand-in as the program wrote them.
fs::path world() { return win32test::world_folder(); }

ChildEnd run_installer(ChildOptions options) {
  options.world = world();
  installer_e2e::Child child(options);
  EXPECT_TRUE(child.started());
  return child.wait();
}

// The dialogs a headless run printed, by title ("[title]" lines).
Strings dialogs_of(const std::string& output) {
  Strings titles;
  static const std::regex title_line(R"(^\[(.*)\]$)");
  std::smatch m;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    if (std::regex_match(line, m, title_line)) titles.push_back(m[1]);
    at = end + 1;
  }
  return titles;
}

// The pictures in the folder, oldest first.
Strings pictures_in(const fs::path& folder) {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  if (fs::exists(folder))
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      found.emplace_back(e.last_write_time(), e.path().filename().string());
  std::sort(found.begin(), found.end());
  Strings names;
  for (const auto& f : found) names.push_back(f.second);
  return names;
}

std::string registry_folder() {
  nuv::sys::PersistentKeyList list("Tarvel", "Velbrin", false);
  std::string value;
  return list.read_string("VST Install Location 64", value) == 0 ? value : std::string("(none)");
}

// Where no widget lies: the top rows and the lower left corner of every page.
bool widget_free(int x, int y) { return y < 10 || (x < 40 && y >= 300); }

// The page's pixels where no widget lies equal its background picture's.
std::string background_fault(const fs::path& page, const std::string& background) {
  vsthost::Picture shown, skin;
  std::string why;
  if (!vsthost::read_png(page.string(), shown, &why)) return page.string() + ": " + why;
  if (!vsthost::read_png(std::string(PINST_SKIN_DIR "/") + background, skin, &why)) return background + ": " + why;
  if (shown.width != 500 || shown.height != 350) return page.string() + " is not 500 x 350";
  for (int y = 0; y < shown.height && y < skin.height; ++y)
    for (int x = 0; x < shown.width && x < skin.width; ++x) {
      if (!widget_free(x, y)) continue;
      const uint32_t a = shown.pixels[size_t(y) * shown.width + x];
      const uint32_t b = skin.pixels[size_t(y) * skin.width + x];
      // The device's texture filtering may leave a channel one step off.
      bool same = true;
      for (int shift : {0, 8, 16}) same = same && std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 1;
      if (!same) return page.string() + " differs from " + background + " at " + std::to_string(x) + ", " +
                         std::to_string(y);
    }
  return {};
}

int vsthost(const std::string& arguments) {
  const std::string command = "'" VSTHOST "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shell_quoted(const fs::path& path) { return "'" + path.string() + "'"; }

TEST(InstallerHeadless, TheAcceptInputInstallsEveryFileAndShowsEveryPage) {
  installer_e2e::make_world(world());
  const fs::path pages = fs::path(VELBRIN_BUILD_DIR) / "installer-pages";
  fs::remove_all(pages);
  ChildOptions options;
  options.pages = pages;
  const ChildEnd end = run_installer(options);
  ASSERT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(dialogs_of(end.output), Strings{});

  // The pages in order, each on its own background.
  EXPECT_EQ(pictures_in(pages), kAllPages);
  const Strings backgrounds = {"NUV.WELCOME.PNG", "NUV.LICENSE.BACK.PNG", "NUV.PATH.VST.BACK.PNG",
                               "NUV.INSTALL.BACK.PNG", "NUV.END.BACK.PNG"};
  for (size_t i = 0; i < kAllPages.size(); ++i) EXPECT_EQ(background_fault(pages / kAllPages[i], backgrounds[i]), "");
  // The install page as its first progress showed it, however short the install.
  EXPECT_EQ(installer_e2e::first_progress_fault(pages / "install.png"), "");

  // Every file new at its place, with its rights; the old plug-in in the
  // trash with where it came from.
  EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world())), "");
  const fs::path trash = world() / "Trash";
  const fs::path plugin = installer_e2e::host_path(world(), installer_e2e::kProposed + "\\Velbrin_vstwin_x64.so");
  EXPECT_EQ(installer_e2e::read_bytes(trash / "files" / "Velbrin_vstwin_x64.so"),
            installer_e2e::plugin_target().old_bytes);
  const std::string info = installer_e2e::read_bytes(trash / "info" / "Velbrin_vstwin_x64.so.trashinfo");
  const std::string origin = testsupport::percent_encoded(plugin.string());
  EXPECT_TRUE(std::regex_search(info, std::regex("^\\[Trash Info\\]\n")) &&
              info.find("\nPath=" + origin + "\n") != std::string::npos &&
              std::regex_search(info, std::regex("\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
      << info;

  // The folder remembered; the release notes in the common programs menu.
  EXPECT_EQ(registry_folder(), installer_e2e::kProposed);
  EXPECT_EQ(install_test::link_target("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tarvel\\"
                                      "Velbrin VST2\\Release notes.lnk"),
            installer_e2e::kProposed + "\\Tarvel\\Velbrin VST2\\readme.txt");

  // Hosts hear the installed plug-in as the built one.
  const fs::path work = world() / "audio";
  fs::create_directories(work);
  ASSERT_EQ(vsthost("demo --plugin " + shell_quoted(fs::path(installer_e2e::built_file("Id_17"))) + " --out " +
                    shell_quoted(work / "built.wav")),
            0);
  ASSERT_EQ(vsthost("demo --plugin " + shell_quoted(plugin) + " --out " + shell_quoted(work / "installed.wav")), 0);
  EXPECT_EQ(installer_e2e::read_bytes(work / "installed.wav"), installer_e2e::read_bytes(work / "built.wav"));
  EXPECT_GT(fs::file_size(work / "built.wav"), 100000u);

  const std::string log = installer_e2e::read_text(installer_e2e::log_file(world()));
  EXPECT_NE(log.find("Writing on disk"), std::string::npos);
  EXPECT_EQ(log.find("Tried to load a fully transparent image."), std::string::npos);
}

TEST(InstallerHeadless, OtherInputs) {
  struct Case {
    const char* input;             // in inputs/
    std::string terminal;          // typed on the terminal
    int exit_code;
    Strings dialogs;               // titles, in order
    std::string installed;         // the folder ("" nothing installed)
    Strings pages;
    std::string remembered = {};   // as typed, where it is not `installed`
  };
  // A folder over the 260 bytes of the shell's old path buffers.
  const std::string long_folder = "C:\\Audio\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\" +
                                  std::string(40, 'c');
  const std::vector<Case> cases = {
      {"not_accept.txt", "", 2, {"You have choosen not to accept the license"}, "", {"welcome.png", "licence.png"}},
      {"missing_then_existing.txt", "", 0, {"Invalid path"}, "C:\\Audio\\Ok", kAllPages},
      {"pattern_folder.txt", "", 0, {}, "C:\\a!plugin_path!b", kAllPages},
      {"token_folder.txt", "", 0, {}, "C:\\c!WIN@[0x0017]!d", kAllPages},
      {"prefixed_folder.txt", "", 0, {}, "C:\\Audio\\Ok", kAllPages, "\\\\?\\C:\\Audio\\nox\\deeper\\..\\..\\Ok"},
      // The chooser's terminal road: its prompt is the folder page's title.
      {"select.txt", "C:\\Audio\\Chosen\n", 0, {"Locate your VST plug-ins directory."}, "C:\\Audio\\Chosen", kAllPages},
      {"select.txt", long_folder + "\n", 0, {"Locate your VST plug-ins directory."}, long_folder, kAllPages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " " + c.terminal);
    installer_e2e::make_world(world());
    for (const std::string& folder :
         {std::string("C:\\Audio\\Ok"), std::string("C:\\a!plugin_path!b"), std::string("C:\\c!WIN@[0x0017]!d"),
          std::string("C:\\Audio\\Chosen"), long_folder})
      fs::create_directories(installer_e2e::host_path(world(), folder));
    ChildOptions options;
    options.input = fs::path(INPUTS_DIR) / c.input;
    options.with_terminal = !c.terminal.empty();
    options.terminal_input = c.terminal;
    const ChildEnd end = run_installer(options);
    EXPECT_EQ(end.exit_code, c.exit_code) << end.output;
    EXPECT_EQ(dialogs_of(end.output), c.dialogs) << end.output;
    EXPECT_EQ(pictures_in(world() / "pages"), c.pages);
    if (c.installed.empty()) {
      EXPECT_EQ(installer_e2e::join(installer_e2e::untouched_faults(world())), "");
      EXPECT_EQ(registry_folder(), "(none)");
      EXPECT_FALSE(fs::exists(installer_e2e::host_path(world(), "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\"
                                                                "Programs\\Tarvel")));
    } else {
      EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world(), c.installed)), "");
      EXPECT_EQ(registry_folder(), c.remembered.empty() ? c.installed : c.remembered);
      EXPECT_EQ(installer_e2e::first_progress_fault(world() / "pages" / "install.png"), "");
      // The link names the folder as chosen: a token in its name stays a name.
      EXPECT_EQ(install_test::link_target("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Tarvel\\"
                                          "Velbrin VST2\\Release notes.lnk"),
                c.installed + "\\Tarvel\\Velbrin VST2\\readme.txt");
    }
    if (HasFailure()) return;
  }
}

// A file that cannot be installed: the page says the install failed, and
// standard error names the file and the system's reason on one line.
TEST(InstallerHeadless, AFailedInstallNamesTheFileAndWhy) {
  installer_e2e::make_world(world());
  const std::string readme = installer_e2e::kProposed + "\\Tarvel\\Velbrin VST2\\readme.txt";
  const fs::path in_the_way = installer_e2e::host_path(world(), readme);
  fs::remove(in_the_way);
  fs::create_directories(in_the_way / "a folder of the user's");
  const ChildEnd end = run_installer(ChildOptions());
  EXPECT_EQ(end.exit_code, 2) << end.output;
  EXPECT_EQ(dialogs_of(end.output), Strings{"Installation failed"}) << end.output;
  // Its own lines, and no stray one of the script's.
  Strings told;
  for (size_t at = 0, next; at < end.output.size(); at = next + 1) {
    next = end.output.find('\n', at);
    if (next == std::string::npos) next = end.output.size();
    const std::string line = end.output.substr(at, next - at);
    if (line.rfind("installer: ", 0) == 0 || line == "null") told.push_back(line);
  }
  EXPECT_EQ(told, Strings{"installer: " + readme + " was not installed: Access was denied."}) << end.output;
  EXPECT_TRUE(fs::is_directory(in_the_way / "a folder of the user's"));
}

}  // namespace
