// How the install's folders are made (CreateDirectoryW inside a private
// workshop) and what is put below them, each guard met in its window: the
// stand-in's step points stop the making between its looks and its acts,
// where another run or another user would act, and the test acts there.
// Disks whose owners and modes come from the mount are met as an injected
// answer of the disk on any machine, and as a real NTFS (ntfs-3g) and exFAT
// (FUSE) disk where the machine can mount one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "PrivilegedOp.h"
#include "file_internal.h"
#include "fuse_disk.h"
#include "install_test_util.h"
#include "win32_testing.h"

namespace {

namespace fs = std::filesystem;
using install_test::mode_of;
using nuv::pinst::PrivilegedOp;
using pinst_test::drive_c;
using pinst_test::write_file;

// The stand-in's step points, answered by the test while it is set.
class StepWatch {
 public:
  explicit StepWatch(std::function<void(win32::StepKind)> at) {
    current() = std::move(at);
    _before = win32::g_step_hooks;
    win32::g_step_hooks = &kHooks;
  }
  ~StepWatch() {
    win32::g_step_hooks = _before;
    current() = nullptr;
  }
  StepWatch(const StepWatch&) = delete;
  StepWatch& operator=(const StepWatch&) = delete;

 private:
  static std::function<void(win32::StepKind)>& current() {
    static std::function<void(win32::StepKind)> at;
    return at;
  }
  static bool watched() { return true; }
  static void step(win32::StepKind kind) {
    if (current()) current()(kind);
  }
  static void named() {}
  static bool no() { return false; }
  static constexpr win32::StepHooks kHooks{watched, step, named, no, no};
  const win32::StepHooks* _before = nullptr;
};

// The names in `folder` that start so.
std::vector<std::string> names_starting(const fs::path& folder, const std::string& start) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(start, 0) == 0) names.push_back(name);
  }
  return names;
}

std::string workshop_in(const fs::path& folder) {
  const std::vector<std::string> names = names_starting(folder, ".velbrin-folder-");
  return names.empty() ? std::string() : names.front();
}

std::string reason_of(DWORD error) {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, sizeof text, nullptr);
  return text;
}

// A folder of its own below drive C:, which others may write (as a shared
// folder is, where the install's guards matter), removed after.
struct Base {
  fs::path path;
  explicit Base(const char* name) : path(drive_c() / name) {
    fs::remove_all(path);
    fs::create_directories(path);
    fs::permissions(path, static_cast<fs::perms>(0777));
  }
  ~Base() {
    win32test::clear_injected_failures();
    // The places noted below it go with it, as its folders' removal through
    // the system would take them: a repeat of the test makes them anew.
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(path, ignored))
      if (e.is_directory(ignored) && !e.is_symlink(ignored)) win32::forget_made_at(e.path().string());
    fs::remove_all(path, ignored);
  }
};

// What is met in the workshop's windows, and what must hold after: the
// folder "Tarvel" is made (and no workshop is left) or the making fails
// with `error`, and the case's own check.
struct WorkshopMeeting {
  const char* name;
  std::function<void(win32::StepKind kind, const fs::path& base)> at;
  DWORD error;  // 0 where the making succeeds
  std::function<std::string(const fs::path& base)> after;
};

// At the step `at`, no descriptor is left to open: the limit is the lowest
// free one. Whether the step was `at`.
bool limit_descriptors(win32::StepKind kind, win32::StepKind at) {
  if (kind != at) return false;
  const int lowest = dup(0);
  close(lowest);
  struct rlimit limit {};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(lowest);
  setrlimit(RLIMIT_NOFILE, &limit);
  return true;
}

TEST(FolderMaking, EachLookOfTheWorkshopHoldsInItsWindow) {
  // What the test holds meanwhile: a workshop's lock, as a clearing run.
  std::string held_name;
  int held = -1;
  // Whether the case has acted yet (each acts once).
  bool done = false;
  const auto release = [&] {
    if (held >= 0) close(held);
    held = -1;
  };
  const std::vector<WorkshopMeeting> cases = {
      {"the user's own item put into the workshop before it is opened",
       [&](win32::StepKind kind, const fs::path& base) {
         if (kind != win32::StepKind::kWorkshop) return;
         const std::string shop = workshop_in(base);
         if (shop.empty() || fs::exists(base / shop / "made")) return;
         if (!done) fs::create_directory(base / shop / "made");
         done = true;
       },
       0,
       [](const fs::path& base) {
         // The refused workshop keeps what was put in it.
         for (const std::string& shop : names_starting(base, ".velbrin-folder-"))
           if (!fs::is_directory(base / shop / "made")) return "a workshop was left without what it held: " + shop;
         return std::string();
       }},
      {"the workshop removed once it is locked, as a clearing run that locked it first does",
       [&](win32::StepKind kind, const fs::path& base) {
         if (kind != win32::StepKind::kLocked || done) return;
         done = true;
         fs::remove(base / workshop_in(base));
       },
       0, [](const fs::path&) { return std::string(); }},
      {"the workshop locked by a clearing run as it is made, and removed by it while it is in use",
       [&](win32::StepKind kind, const fs::path& base) {
         if (kind == win32::StepKind::kWorkshop && held_name.empty()) {
           held_name = workshop_in(base);
           held = open((base / held_name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
           flock(held, LOCK_EX | LOCK_NB);
         } else if (kind == win32::StepKind::kTaken && held >= 0) {
           std::error_code gone;
           fs::remove(base / held_name, gone);
           release();
           done = true;
         }
       },
       0, [](const fs::path&) { return std::string(); }},
      {"the workshop exchanged for another folder of the user's, holding a folder at the name made inside, once "
       "it is taken",
       [&](win32::StepKind kind, const fs::path& base) {
         if (kind != win32::StepKind::kTaken || done) return;
         done = true;
         const std::string shop = workshop_in(base);
         fs::rename(base / shop, base / "kept");
         write_file(base / shop / "made" / "notes.txt", "the user's notes");
       },
       0,
       [](const fs::path& base) {
         const std::string shop = workshop_in(base);
         if (shop.empty() || install_test::read_file(base / shop / "made" / "notes.txt") != "the user's notes")
           return std::string("the folder put at the workshop's name does not hold what it held");
         if (fs::exists(base / "Tarvel" / "notes.txt")) return std::string("the folder made is the one put there");
         return std::string();
       }},
      {"no descriptor left to open the workshop with",
       [&](win32::StepKind kind, const fs::path&) {
         done = limit_descriptors(kind, win32::StepKind::kWorkshop) || done;
       },
       ERROR_TOO_MANY_OPEN_FILES, [](const fs::path&) { return std::string(); }},
      {"no descriptor left to look into the workshop with",
       [&](win32::StepKind kind, const fs::path&) {
         done = limit_descriptors(kind, win32::StepKind::kLocked) || done;
       },
       ERROR_TOO_MANY_OPEN_FILES, [](const fs::path&) { return std::string(); }},
  };
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  for (const WorkshopMeeting& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base("making");
    held_name.clear();
    done = false;
    BOOL made = FALSE;
    DWORD error = 0;
    {
      const StepWatch watch([&](win32::StepKind kind) { c.at(kind, base.path); });
      made = CreateDirectoryW(u"C:\\making\\Tarvel", nullptr);
      error = GetLastError();
    }
    setrlimit(RLIMIT_NOFILE, &before);
    release();
    EXPECT_TRUE(done) << "the case's moment never came";
    if (c.error == 0) {
      EXPECT_TRUE(made) << reason_of(error);
      EXPECT_TRUE(fs::is_directory(base.path / "Tarvel"));
      EXPECT_TRUE(!fs::exists(base.path / "kept") || fs::is_empty(base.path / "kept"));
    } else {
      EXPECT_FALSE(made);
      EXPECT_EQ(error, c.error) << reason_of(error);
      EXPECT_FALSE(fs::exists(base.path / "Tarvel"));
      EXPECT_EQ(workshop_in(base.path), "") << "a workshop this call made and did not take is left";
    }
    EXPECT_EQ(c.after(base.path), "");
  }
}

// An ended run's workshop is cleared by the next making beside it; what is
// at its name once it is locked, if it is not what was locked (a live run's
// workshop, put there meanwhile), stays, and so does one of another user's.
TEST(FolderMaking, EndedRunsWorkshopsGoAndOnlyThey) {
  struct Case {
    const char* name;
    bool foreign;   // the leftover reads as another user's
    bool exchange;  // once locked, a live run's workshop is put at its name
    bool leftover_goes;
  };
  const std::vector<Case> cases = {
      {"the user's own ended workshop", false, false, true},
      {"another user's ended workshop", true, false, false},
      {"a live run's workshop put at the name once the ended one is locked", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base("leftovers");
    const std::string left = ".velbrin-folder-0123456789abcdef0123456789abcdef";
    fs::create_directories(base.path / left / "made");
    fs::permissions(base.path / left, static_cast<fs::perms>(0700));
    // The live run's workshop, locked by it.
    fs::create_directory(base.path / "live");
    fs::permissions(base.path / "live", static_cast<fs::perms>(0700));
    const int live = open((base.path / "live").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
    if (c.foreign) win32test::inject_failure("CreateDirectoryW.leftover_foreign", ERROR_SUCCESS, 1);
    bool exchanged = false;
    {
      const StepWatch watch([&](win32::StepKind kind) {
        if (kind != win32::StepKind::kLeftover || !c.exchange || exchanged) return;
        exchanged = true;
        fs::rename(base.path / left, base.path / "ended");
        fs::rename(base.path / "live", base.path / left);
      });
      EXPECT_TRUE(CreateDirectoryW(u"C:\\leftovers\\Tarvel", nullptr)) << reason_of(GetLastError());
    }
    win32test::clear_injected_failures();
    if (c.exchange) {
      EXPECT_TRUE(exchanged);
      EXPECT_TRUE(fs::is_directory(base.path / left)) << "the live run's workshop was removed";
    } else {
      EXPECT_EQ(fs::exists(base.path / left), !c.leftover_goes);
    }
    close(live);
  }
}

// A folder made and removed (not by this process's calls), and another
// folder given its number: that one is no folder made here, and keeps its
// mode.
// In `base` (made and removed here), a folder made by CreateDirectoryW,
// removed by another way, and a later folder of the user's that got its
// number, private, at its name: false where the file system gave none the
// number (a tmpfs, a btrfs never give one twice).
bool renumbered_in(const fs::path& base, std::string& folder) {
  std::error_code failed;
  fs::create_directories(base, failed);
  if (failed) return false;
  folder = "Z:" + (base / "Tarvel").string();
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::u16string wide = win32::utf8_to_utf16(folder);
  const mode_t mask = umask(077);
  struct stat made {};
  bool same = CreateDirectoryW(reinterpret_cast<LPCWSTR>(wide.c_str()), nullptr) &&
              stat((base / "Tarvel").c_str(), &made) == 0 && fs::remove(base / "Tarvel", failed);
  // Most often one of the next few; none is removed meanwhile, so each takes
  // another number.
  bool found = false;
  for (int i = 0; same && i < 1000 && !found; ++i) {
    const fs::path other = base / ("other" + std::to_string(i));
    struct stat st {};
    found = fs::create_directory(other, failed) && stat(other.c_str(), &st) == 0 && st.st_ino == made.st_ino;
    if (found) fs::rename(other, base / "Tarvel");
  }
  umask(mask);
  return found;
}

TEST(FolderMaking, AFolderGivenTheNumberOfOneMadeAndRemovedIsNotTakenForIt) {
  // The temporary world first, else beside the test program (the build's
  // disk): a temporary folder is often a tmpfs.
  const fs::path places[] = {drive_c() / "renumbered", fs::current_path() / ("renumbered-" + std::to_string(getpid()))};
  fs::path base;
  std::string folder;
  for (const fs::path& place : places) {
    const bool found = renumbered_in(place, folder);
    if (found) {
      base = place;
      break;
    }
    std::error_code ignored;
    fs::remove_all(place, ignored);
  }
  if (base.empty()) GTEST_SKIP() << "no file system here that may be written gave a later folder a freed number";
  PrivilegedOp op;
  EXPECT_EQ(op.set_rights_rx(folder), 0);
  EXPECT_EQ(mode_of(base / "Tarvel"), 0700u);
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

// A failed folder chain tells its reason, never one of success, whatever
// the system's call left as its last error.
TEST(FolderMaking, AFailedFolderChainTellsItsReason) {
  const Base base("chain");
  struct Case {
    const char* name;
    const char* call;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"the making fails without an error of its own", "CreateDirectoryW", ERROR_SUCCESS},
      {"the making fails with one", "CreateDirectoryW", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32test::inject_failure(c.call, c.error, 1000);
    PrivilegedOp op;
    const int code = op.create_parent_dirs("C:\\chain\\Tarvel\\Velbrin VST2\\readme.txt");
    const DWORD error = PrivilegedOp::last_system_error();
    win32test::clear_injected_failures();
    EXPECT_NE(code, 0);
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(PrivilegedOp::system_reason(error), "The operation succeeded.");
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// Where the disk answers every item with the mount's owner and mode, the
// folders are made all the same and the files' rights are the mount's;
// where the disk keeps rights, a workshop that reads as another user's is
// never taken.
TEST(FolderMaking, ADiskThatGivesEveryItemTheMountsOwnerAndModeTakesTheFolders) {
  struct Case {
    const char* name;
    const char* injected;
    DWORD error;
  };
  const std::vector<Case> cases = {
      {"a disk that reads every item 0755 and another user's", "CreateDirectoryW.rightless_disk", 0},
      {"a disk with per-user rights where every workshop reads another user's", "CreateDirectoryW.workshop_foreign",
       ERROR_TOO_MANY_NAMES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base("mounted");
    write_file(base.path / "file", "x");
    win32test::inject_failure(c.injected, ERROR_SUCCESS, 1000000);
    PrivilegedOp op;
    const int code = op.create_parent_dirs("C:\\mounted\\Tarvel\\Velbrin VST2\\readme.txt");
    const DWORD error = PrivilegedOp::last_system_error();
    const int rights = c.error == 0 ? op.set_rights_r("C:\\mounted\\file") : 0;
    win32test::clear_injected_failures();
    if (c.error == 0) {
      EXPECT_EQ(code, 0) << PrivilegedOp::system_reason(error);
      EXPECT_EQ(rights, 0);
      EXPECT_TRUE(fs::is_directory(base.path / "Tarvel" / "Velbrin VST2"));
    } else {
      EXPECT_NE(code, 0);
      EXPECT_EQ(error, c.error) << PrivilegedOp::system_reason(error);
      EXPECT_FALSE(fs::exists(base.path / "Tarvel"));
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(base.path)) {
      if (c.error != 0 && e.path().parent_path() == base.path) continue;  // another's: kept as found
      EXPECT_EQ(e.path().filename().string().rfind(".velbrin-", 0), std::string::npos) << e.path();
    }
  }
}

// Another run of the install by the same user makes its folder at the name
// this run is making one at (and it appears private under a umask of 077
// until that run opens it to all a moment later), or below a folder this
// run made before this run looks there: the files go into it.
TEST(FolderMaking, AnotherRunsFolderOfTheSameUserTakesTheFiles) {
  struct Case {
    const char* name;
    win32::StepKind step;  // where the other run's folder appears
    const char* folder;    // its path below the base
  };
  const std::vector<Case> cases = {
      {"at the name, while the folder is made there", win32::StepKind::kFolder, "Tarvel"},
      {"below a folder this run made, before this run looks", win32::StepKind::kTaken, "Tarvel/Velbrin VST2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base("two-runs");
    const mode_t mask = umask(077);
    PrivilegedOp op;
    if (std::string(c.folder) != "Tarvel") {
      ASSERT_EQ(op.create_parent_dirs("C:\\two-runs\\Tarvel\\x"), 0);
    }
    std::thread opener;
    bool put = false;
    const auto appear = [&](win32::StepKind kind) {
      if (kind != c.step || put) return;
      put = true;
      fs::create_directory(base.path / c.folder);
      fs::permissions(base.path / c.folder, static_cast<fs::perms>(0700));
      // The other run opens it to all once its rights call comes.
      opener = std::thread([path = base.path / c.folder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fs::permissions(path, static_cast<fs::perms>(0755));
      });
    };
    int code = 0;
    {
      const StepWatch watch(appear);
      code = op.create_parent_dirs("C:\\two-runs\\Tarvel\\Velbrin VST2\\readme.txt");
    }
    write_file(drive_c() / "two-runs-readme", "notes");
    const BOOL moved =
        code == 0 &&
        MoveFileExW(u"C:\\two-runs-readme", u"C:\\two-runs\\Tarvel\\Velbrin VST2\\readme.txt", MOVEFILE_COPY_ALLOWED);
    const DWORD error = GetLastError();
    if (opener.joinable()) opener.join();
    umask(mask);
    EXPECT_TRUE(put);
    EXPECT_EQ(code, 0) << PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
    EXPECT_TRUE(moved) << PrivilegedOp::system_reason(error);
    EXPECT_EQ(install_test::read_file(base.path / "Tarvel" / "Velbrin VST2" / "readme.txt"), "notes");
    fs::remove(drive_c() / "two-runs-readme");
  }
}

// A folder this process made, then removed and made again by hand (as a
// user does beside a plug-in that lives for hours in a host), takes a later
// file where no other user could have put a folder there; in a folder
// others may write it cannot be told from one put there, and takes none.
TEST(FolderMaking, AFolderRemadeByHandTakesFilesWhereOnlyTheUserCouldHaveMadeIt) {
  struct Case {
    const char* name;
    unsigned folder_mode;  // of the folder that holds it
    bool takes;
  };
  const std::vector<Case> cases = {
      {"in a folder only the user may write", 0755, true},
      {"in a folder others may write", 0777, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base("by-hand");
    fs::permissions(base.path, static_cast<fs::perms>(c.folder_mode));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\by-hand\\Presets", nullptr));
    fs::remove(base.path / "Presets");
    fs::create_directory(base.path / "Presets");
    write_file(drive_c() / "by-hand-bank", "bank");
    const BOOL moved = MoveFileExW(u"C:\\by-hand-bank", u"C:\\by-hand\\Presets\\bank.pbk", MOVEFILE_COPY_ALLOWED);
    const DWORD error = GetLastError();
    fs::remove(drive_c() / "by-hand-bank");
    EXPECT_EQ(moved != FALSE, c.takes) << reason_of(error);
    if (!c.takes) {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_BUSY));
    }
  }
}

// Below a folder made here in a folder others may write, a file goes only
// where each folder between is the user's own and open to all: a private
// folder between (one of the user's that stays private, as another user's
// folder would read) takes none below it, however deep.
TEST(FolderMaking, AFolderBetweenThatIsNotOpenToAllTakesNothingBelowIt) {
  struct Case {
    const char* name;
    unsigned between_mode;  // of "Tarvel/between", put there by hand
    bool takes;
  };
  const std::vector<Case> cases = {
      {"open to all between", 0755, true},
      {"private between", 0700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Base base("between");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\between\\Tarvel", nullptr)) << reason_of(GetLastError());
    fs::create_directories(base.path / "Tarvel" / "between" / "deep");
    fs::permissions(base.path / "Tarvel" / "between" / "deep", static_cast<fs::perms>(0755));
    fs::permissions(base.path / "Tarvel" / "between", static_cast<fs::perms>(c.between_mode));
    write_file(drive_c() / "between-bank", "bank");
    const BOOL moved =
        MoveFileExW(u"C:\\between-bank", u"C:\\between\\Tarvel\\between\\deep\\bank.pbk", MOVEFILE_COPY_ALLOWED);
    const DWORD error = GetLastError();
    fs::remove(drive_c() / "between-bank");
    EXPECT_EQ(moved != FALSE, c.takes) << reason_of(error);
    if (!c.takes) {
      EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_BUSY));
    }
  }
}

// A disk that refuses to change modes fails the opening of a folder made
// for the files: each file below it says that reason, never that another
// folder was put in its place, and once the disk lets it, the next file's
// asking opens the folder and goes on.
TEST(FolderMaking, EachFileBelowAFolderThatCannotBeOpenedToAllTellsWhy) {
  const Base base("unopened");
  const mode_t mask = umask(077);
  PrivilegedOp op;
  win32test::inject_failure("SetNamedSecurityInfoW", ERROR_NOT_SUPPORTED, 1000);
  for (const char* file : {"readme.txt", "licence.txt", "Presets\\bank.pbk"}) {
    SCOPED_TRACE(file);
    EXPECT_NE(op.create_parent_dirs(std::string("C:\\unopened\\Tarvel\\") + file), 0);
    const DWORD error = PrivilegedOp::last_system_error();
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << PrivilegedOp::system_reason(error);
  }
  win32test::clear_injected_failures();
  EXPECT_EQ(op.create_parent_dirs("C:\\unopened\\Tarvel\\readme.txt"), 0)
      << PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
  umask(mask);
  EXPECT_EQ(mode_of(base.path / "Tarvel"), 0755u);
}

// A disk as it is mounted (FuseDisk: an image of the test's own, in a
// mount namespace of its own), with the FUSE server's options.
struct MountedDisk {
  const char* name;
  testsupport::FuseDisk::Kind kind;
  const char* options;
};

std::string printed(const testing::TestParamInfo<MountedDisk>& info) { return info.param.name; }
void PrintTo(const MountedDisk& d, std::ostream* out) { *out << d.name; }

// The install's folders and rights on a real disk whose owners and modes
// come from the mount: made where chosen, files placed, nothing of the
// making left, and a second making finds them there.
class FolderMakingOnAMountedDisk : public testing::TestWithParam<MountedDisk> {};

TEST_P(FolderMakingOnAMountedDisk, TheFoldersAreMadeAndNothingIsLeft) {
  const fs::path base = drive_c() / "disk";
  fs::remove_all(base);
  fs::create_directories(base);
  {
    const testsupport::FuseDisk disk(GetParam().kind, base / "image", base / "mnt", GetParam().options, 32);
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    fs::create_directory(base / "mnt" / "plugins");
    PrivilegedOp op;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      EXPECT_EQ(op.create_parent_dirs("C:\\disk\\mnt\\plugins\\Tarvel\\Velbrin VST2\\readme.txt"), 0)
          << PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
      write_file(drive_c() / "disk-readme", "notes");
      EXPECT_EQ(op.set_rights_r("C:\\disk-readme"), 0);
      EXPECT_EQ(op.move("C:\\disk\\mnt\\plugins\\Tarvel\\Velbrin VST2\\readme.txt", "C:\\disk-readme"), 0)
          << PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
      EXPECT_EQ(op.set_rights_rx("C:\\disk\\mnt\\plugins\\Tarvel"), 0)
          << PrivilegedOp::system_reason(PrivilegedOp::last_system_error());
    }
    EXPECT_EQ(install_test::read_file(base / "mnt" / "plugins" / "Tarvel" / "Velbrin VST2" / "readme.txt"), "notes");
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(base / "mnt"))
      EXPECT_EQ(e.path().filename().string().rfind(".velbrin-", 0), std::string::npos) << e.path();
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

// A workshop on such a disk that could not be asked about its rights (no
// descriptor left to ask with) goes all the same, and the making fails with
// that reason; the next making, with descriptors, makes the folder.
TEST_P(FolderMakingOnAMountedDisk, AWorkshopTheDiskCouldNotBeAskedAboutGoes) {
  const fs::path base = drive_c() / "disk";
  fs::remove_all(base);
  fs::create_directories(base);
  {
    const testsupport::FuseDisk disk(GetParam().kind, base / "image", base / "mnt", GetParam().options, 32);
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    const fs::path plugins = base / "mnt" / "plugins";
    fs::create_directory(plugins);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    bool limited = false;
    BOOL made = FALSE;
    DWORD error = 0;
    {
      const StepWatch watch(
          [&](win32::StepKind kind) { limited = limit_descriptors(kind, win32::StepKind::kLocked) || limited; });
      made = CreateDirectoryW(u"C:\\disk\\mnt\\plugins\\Tarvel", nullptr);
      error = GetLastError();
    }
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_TRUE(limited);
    EXPECT_FALSE(made);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES)) << reason_of(error);
    EXPECT_EQ(workshop_in(plugins), "") << "a workshop this call made is left";
    EXPECT_TRUE(CreateDirectoryW(u"C:\\disk\\mnt\\plugins\\Tarvel", nullptr)) << reason_of(GetLastError());
    EXPECT_TRUE(fs::is_directory(plugins / "Tarvel"));
    EXPECT_EQ(workshop_in(plugins), "");
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

// An NTFS partition mounted without options (everything 0777 and root's)
// and an exFAT disk as root mounts one (every folder 0755, root's).
INSTANTIATE_TEST_SUITE_P(Disks, FolderMakingOnAMountedDisk,
                         testing::Values(MountedDisk{"Ntfs3g", testsupport::FuseDisk::kNtfs, ""},
                                         MountedDisk{"FuseExfat", testsupport::FuseDisk::kExfat,
                                                     "uid=0,gid=0,umask=022"}),
                         printed);

}  // namespace
