// Where the stand-in finds places: the folders in the user's home, and a
// chosen folder as the system tells where it is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <shlobj.h>
#include <unistd.h>
#include <win32/chosen_folder.h>
#include <win32/user_paths.h>
#include <win32_testing.h>
#include <win32_testing_registry.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "linux_user.h"
#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::drive_c;
using nuv_test::narrow;

// The system's form of a Linux path.
std::string windows_form(const std::string& host) {
  std::string out = "Z:" + host;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// Every place in the home is the home and the place's names with one
// separator between, whatever the home's path ends with (the root itself,
// or a HOME given with a trailing '/').
TEST(StandInHome, EachPlaceInTheHomeIsJoinedToItOnce) {
  const std::string world = win32test::world_folder();
  struct Case {
    std::string home;
    std::string joined;  // what a place's names follow
    bool made_here;      // whether a folder may be made in it
  };
  const std::vector<Case> cases = {
      {"/", "", false},
      {world + "/plain", world + "/plain", true},
      {world + "/slashed/", world + "/slashed", true},
      {world + "/twice//", world + "/twice", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("HOME=" + c.home);
    testsupport::LinuxUser user(c.home);
    EXPECT_EQ(win32test::registry_folder(), c.joined + "/.local/share/velbrin/registry");
    EXPECT_EQ(win32::path_for_user("C:\\x"), c.joined + "/.local/share/velbrin/drive_c/x");
    EXPECT_EQ(win32::path_from_user("~/vst"), windows_form(c.joined + "/vst"));
    if (!c.made_here) continue;
    WCHAR out[MAX_PATH];
    for (const auto& [csidl, place] : {std::pair{CSIDL_PROGRAM_FILES, "/.vst"}, {CSIDL_FONTS, "/.local/share/fonts"},
                                       {CSIDL_APPDATA, "/.config"}}) {
      ASSERT_EQ(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, out), S_OK) << place;
      EXPECT_EQ(narrow(out), windows_form(c.joined + place));
    }
  }
}

// A chosen folder is where the system says its descriptor is, also when
// its name ends as the system marks a removed folder's: what is spelled by
// that path below it is confined. A folder removed since it was opened is
// nowhere: a folder that takes its marked name afterwards is no chosen
// folder, and is written as any other.
TEST(StandInChosenFolder, IsKnownWhereItIsAndARemovedOneNowhere) {
  const std::string t = drive_c() + "/where";
  fs::remove_all(t);
  fs::create_directories(t + "/outside");
  struct Case {
    const char* name;
    std::function<void()> choose;
    const char16_t* made;  // what the case makes
    bool refused;
    const char* where;  // below `t`: where it is made, or what a refusal keeps from being made
  };
  int removed = -1;
  const std::vector<Case> cases = {
      {"a folder named as a removed one is",
       [&] {
         fs::create_directories(t + "/kept (deleted)");
         fs::create_directory_symlink(t + "/kept (deleted)", t + "/via");
         fs::create_directory_symlink(t + "/outside", t + "/kept (deleted)/sub");
         win32::choose_folder("test", "C:\\where\\via");
       },
       u"C:\\where\\kept (deleted)\\sub\\made", true, "/outside/made"},
      {"a removed folder",
       [&] {
         fs::create_directories(t + "/gone");
         removed = open((t + "/gone").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         ASSERT_GE(removed, 0);
         fs::remove(t + "/gone");
         win32::choose_folder("test", "/proc/self/fd/" + std::to_string(removed));
         fs::create_directories(t + "/gone (deleted)");
       },
       u"C:\\where\\gone (deleted)\\made", false, "/gone (deleted)/made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.choose();
    const BOOL made = CreateDirectoryW(c.made, nullptr);
    const DWORD error = GetLastError();
    win32::choose_folder("test", "");
    if (c.refused) {
      EXPECT_FALSE(made);
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));
      EXPECT_FALSE(fs::exists(t + c.where));
    } else {
      EXPECT_TRUE(made) << error;
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(t + c.where)));
    }
  }
  if (removed >= 0) close(removed);
}

}  // namespace
