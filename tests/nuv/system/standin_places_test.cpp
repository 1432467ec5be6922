// Where the stand-in finds places: a chosen folder as the system tells
// where it is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <win32/chosen_folder.h>
#include <win32_testing.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::drive_c;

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
