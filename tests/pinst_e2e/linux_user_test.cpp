// The built installer as a Linux user meets it: no emulated world, a home
// folder of its own, folders read and typed as Linux paths, the release
// notes in the desktop's menu; and headless runs that must end on their own:
// pictures that cannot be written, clicks that miss.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PngFile.h"
#include "installer_child.h"
#include "install_scene.h"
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

const std::string kEntry = "tarvel-velbrin-vst2-release-notes";

fs::path scratch() { return win32test::world_folder(); }

// The system's form of a Linux path: what the program logs and remembers.
std::string drive_form(const fs::path& path) {
  std::string out = "Z:" + path.string();
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every target new below `folder`, read by all, executed only when it is
// the plug-in.
std::string new_faults(const fs::path& folder) {
  std::string faults;
  for (const Target& t : installer_e2e::targets()) {
    const fs::path path = in_folder(folder, t);
    if (installer_e2e::read_bytes(path) != t.new_bytes) faults += path.string() + " is not the new file\n";
    const unsigned mode = mode_of(path);
    if ((mode & 0444) != 0444) faults += path.string() + " is not readable by all\n";
    if ((mode & 0111) != (t.is_plugin ? 0111u : 0u)) faults += path.string() + " has the wrong execute bits\n";
  }
  return faults;
}

// The folder field of the folder page as the run pictured it.
std::vector<uint32_t> folder_field(const fs::path& pages) {
  vsthost::Picture page;
  std::string why;
  if (!vsthost::read_png((pages / "folder.png").string(), page, &why)) return {};
  std::vector<uint32_t> field;
  for (int y = 193; y < 212 && y < page.height; ++y)
    for (int x = 56; x < 356 && x < page.width; ++x) field.push_back(page.pixels[size_t(y) * page.width + x]);
  return field;
}

std::string run_and_read(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "(not run)";
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "(exit status " + std::to_string(status) + ")";
  return out;
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
  std::vector<std::string> found;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, start.size(), start) == 0) found.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return found;
}

ChildEnd run(ChildOptions options) {
  options.world = scratch() / "run";
  installer_e2e::Child child(options);
  EXPECT_TRUE(child.started());
  return child.wait();
}

TEST(InstallerAsLinuxUser, TypedLinuxFolderOverAnOlderPluginAndProposedSoAgain) {
  const fs::path home = scratch() / "home";
  const fs::path folder = home / "audio" / "my plug-ins";
  fs::remove_all(home);
  for (const Target& t : installer_e2e::targets()) write_text(in_folder(folder, t), t.old_bytes);
  const fs::path input = scratch() / "typed.txt";
  write_text(input, typing_input(folder.string()));

  // Typed into the field, over the older release there.
  ChildOptions typed;
  typed.home = home;
  typed.input = input;
  typed.pages = scratch() / "pages-typed";
  const ChildEnd first = run(typed);
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(new_faults(folder), "");
  EXPECT_EQ(installer_e2e::read_bytes(home / ".local/share/Trash/files/Velbrin_vstwin_x64.so"),
            plugin_target().old_bytes);
  // The log's folders made where none was; on standard output only where
  // the log is, as a line of its own.
  const fs::path log = home / ".config/Tarvel/PluginInstaller/log.txt";
  EXPECT_EQ(first.output, "opening log " + log.string() + "\n");
  const std::string first_log = installer_e2e::read_text(log);
  EXPECT_NE(first_log.find("V8: !plugin_path!: " + drive_form(folder) + "\t"), std::string::npos) << first_log;

  // The release notes: an entry of the desktop's menu, filed under the
  // maker and the product, opening the installed readme.
  const fs::path entry = home / ".local/share/applications" / (kEntry + ".desktop");
  const std::string entry_text = installer_e2e::read_text(entry);
  EXPECT_NE(entry_text.find("\nName=Release notes\n"), std::string::npos) << entry_text;
  EXPECT_NE(entry_text.find("\nExec=xdg-open \"" + folder.string() + "/Tarvel/Velbrin VST2/readme.txt\"\n"),
            std::string::npos)
      << entry_text;
  EXPECT_EQ(run_and_read("desktop-file-validate '" + entry.string() + "' 2>&1"), "");
  const std::string menu =
      installer_e2e::read_text(home / ".config/menus/applications-merged" / (kEntry + ".menu"));
  EXPECT_NE(menu.find("<Menu>\n    <Name>Tarvel</Name>\n    <Directory>tarvel.directory</Directory>\n"
                      "    <Menu>\n      <Name>Velbrin VST2</Name>\n"
                      "      <Directory>tarvel-velbrin-vst2.directory</Directory>\n"
                      "      <Include>\n        <Filename>" + kEntry + ".desktop</Filename>\n"),
            std::string::npos)
      << menu;
  for (const char* directory : {"tarvel.directory", "tarvel-velbrin-vst2.directory"})
    EXPECT_EQ(run_and_read("desktop-file-validate '" +
                           (home / ".local/share/desktop-directories" / directory).string() + "' 2>&1"),
              "")
        << directory;
  // Nothing of the emulated world's start menu.
  EXPECT_FALSE(fs::exists(home / ".local/share/velbrin/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/"
                                 "Tarvel/Velbrin VST2/Release notes.lnk"));

  // The next run proposes the remembered folder (kept in the system's own
  // form, as earlier releases kept it) and installs there again; the entry
  // is replaced.
  ChildOptions again;
  again.home = home;
  again.pages = scratch() / "pages-again";
  const ChildEnd second = run(again);
  ASSERT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(new_faults(folder), "");
  EXPECT_NE(installer_e2e::read_text(log).find("V8: read reg key: " + drive_form(folder) + " error: 0"),
            std::string::npos);
  EXPECT_EQ(installer_e2e::read_text(entry), entry_text);
  size_t entries = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(home / ".local/share/applications"))
    entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);

  // Proposed from ProgramW6432 given as a Linux path, nothing remembered:
  // the field shows what the remembered folder showed, and it installs.
  fs::remove_all(home / ".local/share/velbrin/registry");
  ChildOptions from_variable;
  from_variable.home = home;
  from_variable.pages = scratch() / "pages-variable";
  from_variable.environment["ProgramW6432"] = folder.string();
  const ChildEnd third = run(from_variable);
  ASSERT_EQ(third.exit_code, 0) << third.output;
  EXPECT_EQ(new_faults(folder), "");
  const std::vector<uint32_t> remembered = folder_field(again.pages);
  ASSERT_FALSE(remembered.empty());
  EXPECT_EQ(folder_field(from_variable.pages), remembered);

  // Inside an emulated world the same folder shows in the system's form.
  ChildOptions in_world;
  in_world.world = scratch() / "world";
  in_world.pages = scratch() / "pages-world";
  in_world.environment["ProgramW6432"] = drive_form(folder);
  fs::remove_all(in_world.world);
  fs::create_directories(in_world.world);
  installer_e2e::Child child(in_world);
  const ChildEnd fourth = child.wait();
  ASSERT_EQ(fourth.exit_code, 0) << fourth.output;
  EXPECT_NE(folder_field(in_world.pages), remembered);
  EXPECT_EQ(fourth.output, "opening log C:\\Users\\user\\AppData\\Roaming\\Tarvel\\PluginInstaller\\log.txt\n");
}

// What was at the plug-in's place before a typed install into its folder,
// and what the trash must keep of it.
struct PlaceCase {
  const char* name;
  // Makes what is at `place`, with `outside` beside the chosen folder.
  std::function<void(const fs::path& place, const fs::path& outside)> make;
  // What is wrong with the trash's item (empty when nothing is).
  std::function<std::string(const fs::path& kept, const fs::path& outside)> kept_fault;
  // The install runs as nobody, another user than the owner of the old
  // plug-in and of the shared folder, where the system refuses a hard link
  // of that file (fs.protected_hardlinks).
  bool other_user = false;
};

std::string same_link(const fs::path& kept, const fs::path& to) {
  return fs::is_symlink(kept) && fs::read_symlink(kept) == to ? std::string() : "not the link to " + to.string();
}

std::string kept_old_plugin(const fs::path& kept) {
  return fs::is_regular_file(fs::symlink_status(kept)) && installer_e2e::read_bytes(kept) == plugin_target().old_bytes
             ? std::string()
             : "not the old plug-in";
}

// Each case's install runs with umask 077, typed into a folder below a
// folder every user may enter (the other user reaches its home, the input
// and the shared folder there).
void check_place_cases(const std::vector<PlaceCase>& cases) {
  const std::string plugin_name = in_folder("", plugin_target()).filename().string();
  const installer_e2e::SharedBase base("place");
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = base / std::to_string(&c - cases.data());
    const installer_e2e::Scene scene(root);
    const fs::path home = scene.home, folder = scene.chosen, outside = root / "outside";
    const fs::path place = folder / plugin_name;
    const ChildOptions options = scene.options("run", c.other_user ? "nobody" : "");
    write_text(outside / "theirs.so", "a file of another program\n");
    fs::permissions(outside, static_cast<fs::perms>(0700));
    c.make(place, outside);
    const std::vector<fs::path> skipped{home, folder, scene.tmp, scene.work};
    const std::map<std::string, std::string> before = snapshot(root, skipped);

    const mode_t umask_before = umask(077);
    const ChildEnd end = run(options);
    umask(umask_before);

    const fs::path log = home / ".config/Tarvel/PluginInstaller/log.txt";
    ASSERT_EQ(end.exit_code, 0) << end.output << installer_e2e::read_text(log);
    EXPECT_EQ(end.output, "opening log " + log.string() + "\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place)));
    EXPECT_EQ(new_faults(folder), "");
    for (const fs::path& made : {folder / "Tarvel", folder / "Tarvel/Velbrin VST2"}) EXPECT_EQ(mode_of(made), 0755u);
    std::string faults;
    const std::vector<testsupport::TrashEntry> trashed =
        testsupport::listed_entries(home / ".local/share/Trash", faults);
    EXPECT_EQ(faults, "");
    ASSERT_EQ(trashed.size(), 1u);
    ASSERT_EQ(trashed[0].path, place.string());
    EXPECT_EQ(c.kept_fault(trashed[0].item, outside), "");
    // Nothing changed outside the chosen folder, through a link or otherwise.
    EXPECT_EQ(snapshot(root, skipped), before);
  }
}

TEST(InstallerAsLinuxUser, WhateverIsAtThePluginsPlaceGoesWholeToTheTrash) {
  check_place_cases({
      {"a folder",
       [](const fs::path& place, const fs::path&) { write_text(place / "inside.txt", "a folder's own\n"); },
       [](const fs::path& kept, const fs::path&) {
         return fs::is_directory(fs::symlink_status(kept)) &&
                        installer_e2e::read_text(kept / "inside.txt") == "a folder's own\n"
                    ? std::string()
                    : "not the folder whole";
       }},
      {"a link to a folder outside",
       [](const fs::path& place, const fs::path& outside) { fs::create_directory_symlink(outside, place); },
       [](const fs::path& kept, const fs::path& outside) { return same_link(kept, outside); }},
      {"a link to a file outside",
       [](const fs::path& place, const fs::path& outside) { fs::create_symlink(outside / "theirs.so", place); },
       [](const fs::path& kept, const fs::path& outside) { return same_link(kept, outside / "theirs.so"); }},
      {"a dangling link",
       [](const fs::path& place, const fs::path& outside) { fs::create_symlink(outside / "gone.so", place); },
       [](const fs::path& kept, const fs::path& outside) { return same_link(kept, outside / "gone.so"); }},
      {"a read-only older plug-in",
       [](const fs::path& place, const fs::path&) {
         write_text(place, plugin_target().old_bytes);
         fs::permissions(place, static_cast<fs::perms>(0555));
       },
       [](const fs::path& kept, const fs::path&) { return kept_old_plugin(kept); }},
  });
}

// The installer started as nobody over another user's older plug-in in a
// shared folder. The test runs are root's (as the project's CI); starting
// the installer as another user needs root.
TEST(InstallerAsLinuxUser, AnotherUsersPluginInASharedFolderGoesWholeToTheTrash) {
  if (getuid() != 0) GTEST_SKIP() << "the installer runs as nobody here: run as root";
  EXPECT_EQ(installer_e2e::read_text("/proc/sys/fs/protected_hardlinks"), "1\n");
  check_place_cases({
      {"another user's older plug-in in a shared folder",
       [](const fs::path& place, const fs::path&) {
         write_text(place, plugin_target().old_bytes);
         fs::permissions(place.parent_path(), static_cast<fs::perms>(0777));
       },
       [](const fs::path& kept, const fs::path&) { return kept_old_plugin(kept); }, true},
  });
}

// A folder typed relative to wherever the installer runs is refused with
// its own message; "~/" is the home folder, made absolute once: what is
// remembered, recycled and put in the menu is absolute.
TEST(InstallerAsLinuxUser, ARelativeFolderIsRefusedAndAHomeFolderIsMadeAbsolute) {
  const fs::path home = scratch() / "tilde-home";
  const fs::path work = scratch() / "tilde-work";
  fs::remove_all(home);
  fs::remove_all(work);
  fs::create_directories(home / "vst");
  fs::create_directories(work / "vst");
  const fs::path input = scratch() / "tilde.txt";
  write_text(input, typing_input(std::vector<std::string>{"vst", "~/vst"}));
  ChildOptions options;
  options.home = home;
  options.input = input;
  options.directory = work;
  options.pages = scratch() / "pages-tilde";
  const ChildEnd end = run(options);
  ASSERT_EQ(end.exit_code, 0) << end.output;
  EXPECT_NE(end.output.find("\n[Invalid path]\nThe installation directory must be an absolute path"),
            std::string::npos)
      << end.output;
  EXPECT_EQ(new_faults(home / "vst"), "");
  EXPECT_TRUE(fs::is_empty(work / "vst"));
  const std::string log = installer_e2e::read_text(home / ".config/Tarvel/PluginInstaller/log.txt");
  EXPECT_NE(log.find("V8: !plugin_path!: " + drive_form(home / "vst") + "\t"), std::string::npos) << log;
  const std::string entry =
      installer_e2e::read_text(home / ".local/share/applications" / (kEntry + ".desktop"));
  EXPECT_NE(entry.find("\nExec=xdg-open \"" + (home / "vst").string() + "/Tarvel/Velbrin VST2/readme.txt\"\n"),
            std::string::npos)
      << entry;
}

// A typed folder whose name holds a backslash would be another folder in
// the system's form (there a backslash separates: a\b is a/b, which exists
// here): it is refused with its own message and nothing is written there,
// and the next folder typed installs.
TEST(InstallerAsLinuxUser, ATypedFolderNameHoldingABackslashIsRefused) {
  const fs::path home = scratch() / "backslash-home";
  fs::remove_all(home);
  fs::create_directories(home / "a" / "b");
  fs::create_directories(home / "vst");
  const fs::path input = scratch() / "backslash.txt";
  write_text(input, typing_input({(home / "a\\b").string(), "~/vst"}));
  ChildOptions options;
  options.home = home;
  options.input = input;
  options.pages = scratch() / "pages-backslash";
  const ChildEnd end = run(options);
  ASSERT_EQ(end.exit_code, 0) << end.output;
  EXPECT_NE(end.output.find("\n[Invalid path]\nA folder name in the installation directory holds a backslash (\\), "
                            "which would be read as a separator and lead to another directory."),
            std::string::npos)
      << end.output;
  EXPECT_TRUE(fs::is_empty(home / "a" / "b"));
  EXPECT_FALSE(fs::exists(home / "a\\b"));
  EXPECT_EQ(new_faults(home / "vst"), "");
}

TEST(InstallerHeadlessEnds, PicturesThatCannotBeWrittenChangeNothing) {
  const fs::path world = scratch() / "world";
  installer_e2e::make_world(world);
  write_text(scratch() / "not-a-folder", "a file where the pictures' folder would be\n");
  ChildOptions options;
  options.world = world;
  options.pages = scratch() / "not-a-folder" / "pages";
  installer_e2e::Child child(options);
  const ChildEnd end = child.wait();
  ASSERT_EQ(end.exit_code, 0) << end.output;
  EXPECT_EQ(installer_e2e::join(installer_e2e::all_new_faults(world)), "");
  EXPECT_EQ(lines_starting(end.output, "installer: ").size(), 1u) << end.output;
  EXPECT_EQ(lines_starting(end.output, "installer: warning: the welcome page's picture was not written").size(), 1u)
      << end.output;
}

TEST(InstallerHeadlessEnds, ABatchThatLeavesItsPageWaitingEndsTheRun) {
  struct Case {
    const char* name;
    const char* input;
    std::string line;  // the one line it ends with
  };
  const std::vector<Case> cases = {
      {"a click that misses", "click 10 10\nwait\nclick 1 1\nwait\nclick 384 306\n",
       "installer: the licence page still waits for a click after line 3 of the input (click 1 1 left), and the "
       "input has no step left for it"},
      {"a close, then wait", "close\nwait\nclick 10 10\n",
       "installer: the welcome page still waits for a click after line 1 of the input (close), and the input has "
       "no step left for it"},
      {"a last click that misses", "click 10 10\nwait\nclick 1 1\n",
       "installer: the licence page still waits for a click after line 3 of the input (click 1 1 left), and the "
       "input has no step left for it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path world = scratch() / "world";
    installer_e2e::make_world(world);
    write_text(scratch() / "input.txt", c.input);
    ChildOptions options;
    options.world = world;
    options.input = scratch() / "input.txt";
    installer_e2e::Child child(options);
    const ChildEnd end = child.wait();
    EXPECT_EQ(end.exit_code, 1) << end.output;
    EXPECT_EQ(lines_starting(end.output, "installer: "), std::vector<std::string>{c.line}) << end.output;
    // Beside the log's line nothing else: the script the run ended says nothing more.
    std::vector<std::string> said;
    for (const std::string& line : lines_starting(end.output, ""))
      if (!line.empty() && line.rfind("opening log ", 0) != 0) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{c.line}) << end.output;
    EXPECT_EQ(installer_e2e::join(installer_e2e::untouched_faults(world)), "");
  }
}

}  // namespace
