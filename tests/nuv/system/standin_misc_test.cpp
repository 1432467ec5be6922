// The stand-in's times, OS version, UUIDs, shell links and the user's
// form of folders.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <win32/user_paths.h>
#include <win32_testing.h>
#include <win32_testing_registry.h>
#include <windows.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::narrow;

// Joins the high and low 32-bit halves of a FILETIME into its single 64-bit count of
// 100-nanosecond intervals since 1601-01-01 UTC, so expected values can be compared as one number.
uint64_t ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Each valid case must convert to an exact tick count, come back field for field, and report its
// weekday. The invalid dates must fail with ERROR_INVALID_PARAMETER.
TEST(StandInTimes, SystemTimesAndFileTimes) {
  // The weekday is kept apart from st because SYSTEMTIME's wDayOfWeek is left 0 in the input and
  // only filled in on the way back.
  struct Case {
    SYSTEMTIME st;
    uint64_t ticks;
    WORD weekday;
  };
  // Weekdays count from Sunday as 0: 1601-01-01 was a Monday (1), 1970-01-01 a Thursday (4),
  // 2000-02-29 a Tuesday (2) and 2011-12-31 a Saturday (6). In the 2000 case, 15 s and 250 ms add
  // 152,500,000 ticks, which is the tail of its expected value.
  const Case cases[] = {
      {{1601, 1, 0, 1, 0, 0, 0, 0}, 0, 1},
      {{1970, 1, 0, 1, 0, 0, 0, 0}, 116444736000000000ull, 4},
      {{2000, 2, 0, 29, 12, 30, 15, 250}, 125963010152500000ull, 2},
      {{2011, 12, 0, 31, 23, 59, 59, 999}, 129698495999990000ull, 6},
  };
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(ticks(ft), c.ticks);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wMinute, c.st.wMinute);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.weekday);
  }
  // Each entry breaks exactly one rule: Feb 29 in the non-leap year 2001, month 13, a year before
  // 1601, hour 24, and 1000 milliseconds.
  const SYSTEMTIME bad[] = {{2001, 2, 0, 29, 0, 0, 0, 0}, {2001, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
                            {2001, 1, 0, 1, 24, 0, 0, 0}, {2001, 1, 0, 1, 0, 0, 0, 1000}};
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // FILETIME is {low, high}, so this sets only bit 63, making the count negative as a signed
  // 64-bit value. The conversion must reject it.
  FILETIME negative{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));

  FILETIME now, local, back;
  GetSystemTimeAsFileTime(&now);
  EXPECT_GT(ticks(now), 133000000000000000ull);  // after 2022
  // Going to local time and back must return the exact original tick count, so any zone offset
  // must be applied symmetrically.
  ASSERT_TRUE(FileTimeToLocalFileTime(&now, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(ticks(back), ticks(now));
}

TEST(StandInSystem, AnswersAsSixtyFourBitWindows) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // 148 is five DWORDs plus the 128-char CSD string. It must match for GetVersionExA to accept the
  // size as a valid OSVERSIONINFOA.
  ASSERT_EQ(sizeof info, 148u);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  // A size that matches no known version structure must be refused rather than partially filled.
  info.dwOSVersionInfoSize = 10;
  EXPECT_FALSE(GetVersionExA(&info));
  SYSTEM_INFO system;
  GetNativeSystemInfo(&system);
  EXPECT_EQ(system.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  // wow starts TRUE so that the test only passes if the call actually writes FALSE.
  BOOL wow = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
  EXPECT_FALSE(wow);
}

// Checks that UUIDs are random (version 4, RFC 4122 variant) and distinct, and that an injected
// failure status is returned from UuidCreate as is.
TEST(StandInUuid, RandomVersionFourAndFailureReported) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    UUID id;
    ASSERT_EQ(UuidCreate(&id), RPC_S_OK);
    // The version sits in the top four bits of Data3, and the variant bits "10" sit in the top two
    // bits of Data4[0].
    EXPECT_EQ(id.Data3 >> 12, 4);
    EXPECT_EQ(id.Data4[0] & 0xC0, 0x80);
    // Each UUID's raw 16 bytes are stored as a string key, so 100 set entries means 100 distinct
    // values.
    seen.insert(std::string(reinterpret_cast<const char*>(&id), sizeof id));
  }
  EXPECT_EQ(seen.size(), 100u);
  win32test::inject_failure("UuidCreate", RPC_S_UUID_NO_ADDRESS);
  UUID id;
  EXPECT_EQ(UuidCreate(&id), RPC_S_UUID_NO_ADDRESS);
}

// Creates a shell link object and its IPersistFile view. It releases both interfaces in reverse
// order when it goes out of scope, so each instance must be destroyed while COM is still
// initialized.
struct Link {
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  Link() {
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    EXPECT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  }
  ~Link() {
    file->Release();
    link->Release();
  }
};

TEST(StandInShellLink, WrittenAndReadBack) {
  // Before CoInitializeEx on this thread, creation must fail with CO_E_NOTINITIALIZED rather than
  // succeed.
  void* none = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &none),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  const std::u16string path = u"C:\\links\\Release notes.lnk";
  // The link is saved on drive C:, which the emulated world maps to its drive_c folder; the check
  // after the block relies on this mapping. The folder is made here so that Save has a parent
  // folder.
  fs::create_directories(win32test::world_folder() + "/drive_c/links");
  {
    Link out;
    EXPECT_EQ(out.link->SetPath(u"C:\\Plugins\\readme.txt"), S_OK);
    EXPECT_EQ(out.link->SetWorkingDirectory(u"C:\\Plugins"), S_OK);
    // The newline and '%' check that the arguments are stored and returned byte for byte, not
    // reinterpreted.
    EXPECT_EQ(out.link->SetArguments(u"--line\n2 100%"), S_OK);
    EXPECT_EQ(out.file->Save(path.c_str(), TRUE), S_OK);
  }
  EXPECT_TRUE(fs::is_regular_file(win32test::world_folder() + "/drive_c/links/Release notes.lnk"));
  Link in;
  ASSERT_EQ(in.file->Load(path.c_str(), STGM_READ), S_OK);
  WCHAR text[MAX_PATH];
  EXPECT_EQ(in.link->GetPath(text, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_EQ(narrow(text), "C:\\Plugins\\readme.txt");
  EXPECT_EQ(in.link->GetWorkingDirectory(text, MAX_PATH), S_OK);
  EXPECT_EQ(narrow(text), "C:\\Plugins");
  EXPECT_EQ(in.link->GetArguments(text, MAX_PATH), S_OK);
  EXPECT_EQ(narrow(text), "--line\n2 100%");

  // The parent folder C:\missing does not exist, so Save reports path-not-found rather than
  // creating it.
  EXPECT_EQ(in.file->Save(u"C:\\missing\\x.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(in.file->Load(u"C:\\links\\none.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  void* other = nullptr;
  // An arbitrary class ID that nothing registers. Creation must fail with REGDB_E_CLASSNOTREG and
  // also clear the out pointer, which the next check verifies.
  GUID unknown_class{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(unknown_class, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &other),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(other, nullptr);
  CoUninitialize();
}

// Outside the emulated world, as a Linux user: HOME and the world's
// variable set for the scope, the XDG folders at their defaults.
class LinuxUser {
 public:
  // The world folder is captured before its variable is unset, so the destructor can restore it.
  // Each of the three variables is recorded as either its value or absent.
  explicit LinuxUser(const std::string& home) : _world(win32test::world_folder()) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv(win32test::kWorldVariable);
  }
  // Variables that were absent at construction are unset again rather than left as empty strings.
  ~LinuxUser() {
    setenv(win32test::kWorldVariable, _world.c_str(), 1);
    for (const auto& [name, value] : _saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::string _world;
  std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// Runs desktop-file-validate on the file, with stdout and stderr both captured. It returns "" only
// when the tool prints nothing and exits 0. It returns "(not run)" if the shell cannot start, and
// appends "(failed)" on a non-zero or abnormal exit, including when the tool is missing.
std::string validated(const std::string& host) {
  std::string out;
  FILE* pipe = popen(("desktop-file-validate '" + host + "' 2>&1").c_str(), "r");
  if (!pipe) return "(not run)";
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "(failed)";
  return out;
}

// Inside the world, paths are shown as given and typed Linux absolute paths become Z: forms. Once
// LinuxUser leaves the world, Z: forms are shown as Linux paths, while relative and empty text
// pass through unchanged either way.
TEST(StandInUserPaths, LinuxPathsOutsideTheWorldWindowsFormsInside) {
  struct Case {
    std::string text, in_world_shown, outside_shown, typed;
  };
  const std::string c_root = win32test::world_folder() + "/drive_c";
  const std::vector<Case> cases = {
      {"Z:\\home\\me\\.vst", "Z:\\home\\me\\.vst", "/home/me/.vst", "Z:\\home\\me\\.vst"},
      {"Z:\\", "Z:\\", "/", "Z:\\"},
      {"/home/me/my vst", "/home/me/my vst", "/home/me/my vst", "Z:\\home\\me\\my vst"},
      {"vst", "vst", "vst", "vst"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(win32::path_for_user(c.text), c.in_world_shown);
    EXPECT_EQ(win32::path_from_user(c.text), c.typed);
  }
  LinuxUser user(win32test::world_folder() + "/user-paths-home");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(win32::path_for_user(c.text), c.outside_shown);
    // What the user reads comes back as the system's own form.
    EXPECT_EQ(win32::path_from_user(win32::path_for_user(c.typed)), c.typed);
  }
  // A leading "~/" is the home folder, outside the world only; "~x" is a name.
  std::string home = std::string("Z:") + std::getenv("HOME");
  for (char& c : home)
    if (c == '/') c = '\\';
  EXPECT_EQ(win32::path_from_user("~/vst"), home + "\\vst");
  EXPECT_EQ(win32::path_from_user("~"), home);
  EXPECT_EQ(win32::path_from_user("~vst"), "~vst");
}

// A typed Linux path whose drive form would name another folder (a name
// holding '\\', which separates there) stays the Linux path it is, inside
// the world and outside: no system path, so nothing takes it for a folder.
// A Windows form typed as such keeps its separators.
TEST(StandInUserPaths, ATypedLinuxNameHoldingABackslashStaysAsTyped) {
  const struct {
    std::string typed, in_world, outside;
  } cases[] = {
      {"/home/me/a\\b", "/home/me/a\\b", "/home/me/a\\b"},
      {"/a\\", "/a\\", "/a\\"},
      {"/home/me/a/b", "Z:\\home\\me\\a\\b", "Z:\\home\\me\\a\\b"},
      {"Z:\\home\\me\\a\\b", "Z:\\home\\me\\a\\b", "Z:\\home\\me\\a\\b"},
      {"~/a\\b", "~/a\\b", ""},  // outside: the home folder's path and a\\b
  };
  // Inside the world, only the slash-only Linux path becomes a Z: form. Names holding a backslash,
  // and "~" paths, are returned as typed.
  for (const auto& c : cases) EXPECT_EQ(win32::path_from_user(c.typed), c.in_world) << c.typed;
  LinuxUser user(win32test::world_folder() + "/user-paths-backslash");
  const std::string home = std::getenv("HOME");
  for (const auto& c : cases) {
    // An empty outside field stands for the expanded home followed by "/a\\b". This stays a Linux
    // path because converting the backslash would split the name.
    EXPECT_EQ(win32::path_from_user(c.typed), c.outside.empty() ? home + "/a\\b" : c.outside) << c.typed;
  }
}

// HOME unset, empty or relative (a service's or a cleaned environment) is
// the home of the user's account, the same for every place found in the
// home; an XDG folder given as a relative path is passed over. An account
// whose home does not exist (nobody's) has no profile folder to name.
TEST(StandInUserPaths, AHomeThatIsNoAbsolutePathIsTheAccountsOwnEverywhere) {
  // The account's own home from the password database is the expected result whenever HOME is
  // unset, empty or relative.
  const struct passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string own = account->pw_dir;
  const bool own_exists = fs::is_directory(own);
  LinuxUser user(win32test::world_folder() + "/resolver-home");
  // The three cases are: HOME unset, empty, and the relative "me". LinuxUser saved the original
  // HOME, so these changes are undone when the test ends.
  const std::vector<std::optional<std::string>> homes = {std::nullopt, "", "me"};
  for (const std::optional<std::string>& home : homes) {
    SCOPED_TRACE(home ? "HOME=" + *home : "HOME unset");
    if (home) setenv("HOME", home->c_str(), 1);
    else unsetenv("HOME");
    // A relative XDG_DATA_HOME must be ignored, which is why the registry folder below falls back
    // to the account home's .local/share.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(win32::path_for_user(win32::path_from_user("~/vst")), own + "/vst");
    WCHAR out[MAX_PATH];
    // Some accounts have a home folder that does not exist. For them the profile folder is
    // reported as file-not-found rather than named.
    if (own_exists) {
      ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, out), S_OK);
      EXPECT_EQ(win32::path_for_user(narrow(out)), own);
    } else {
      EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, out), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    }
    EXPECT_EQ(win32test::registry_folder(), own + "/.local/share/velbrin/registry");
    EXPECT_EQ(win32::home_fault_text(), "");
  }
}

// A home whose path the system's form would read as another folder: the
// folders in it are not named (nothing is made or written in the other
// folder), the user is told why, and the emulated drive in it still serves.
TEST(StandInUserPaths, TheFoldersOfAHomeTheSystemCannotNameAreRefused) {
  // Each case is paired with the error every per-user folder must return and a phrase the fault
  // text must contain. 0xFF can never occur in valid UTF-8.
  const struct {
    const char* name;
    HRESULT error;
    const char* words;
  } cases[] = {
      {"a\\b", HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME), "holds a backslash"},
      {"h\xFF", HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), "is not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = win32test::world_folder() + "/unnamed-home";
    // Clearing the base folder first means each case starts without leftovers. The base/a folder
    // made next would be where the Windows form of a home named "a\\b" points, so it must stay
    // empty.
    fs::remove_all(base);
    LinuxUser user(base + "/" + c.name);
    fs::create_directories(base + "/a");
    WCHAR out[MAX_PATH];
    // Refusal must hold even when CSIDL_FLAG_CREATE asks for the folder to be made.
    for (int csidl : {CSIDL_PROFILE, CSIDL_APPDATA | CSIDL_FLAG_CREATE, CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE})
      EXPECT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, 0, out), c.error) << csidl;
    EXPECT_EQ(GetEnvironmentVariableW(u"ProgramW6432", out, MAX_PATH), 0u);
    EXPECT_NE(win32::home_fault_text().find(c.words), std::string::npos) << win32::home_fault_text();
    EXPECT_TRUE(fs::is_empty(base + "/a"));
    EXPECT_FALSE(fs::exists(base + "/" + c.name + "/.vst"));
    // The all-users Programs folder lies on the emulated drive, not under the bad home, so it
    // still resolves.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS | CSIDL_FLAG_CREATE, nullptr, 0, out), S_OK);
    EXPECT_EQ(narrow(out), "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
  }
}

TEST(StandInShellLink, AProgramsMenuLinkOutsideTheWorldIsADesktopEntry) {
  const std::string home = win32test::world_folder() + "/menu-home";
  // The folder name holds a double quote, '$', a backtick, '%' and spaces, so the Exec line must
  // use every escape the desktop entry format defines.
  const std::string odd = home + "/odd \"q\" $x `y` 100%";
  fs::create_directories(odd);
  nuv_test::write_text(odd + "/readme.txt", "notes\n");
  nuv_test::write_text(home + "/tool", "#!/bin/sh\n");
  fs::permissions(home + "/tool", static_cast<fs::perms>(0755));
  // S_OK is only returned when COM is not yet initialized on this thread. The other shell-link
  // test uninitializes it before it ends.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  {
    LinuxUser user(home);
    WCHAR programs[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, programs, CSIDL_COMMON_PROGRAMS, TRUE));
    const std::u16string menu = std::u16string(programs) + u"\\Tarvel\\Velbrin VST2\\";
    struct Case {
      const char* name;
      std::u16string target, arguments;
      std::string exec;
    };
    const std::vector<Case> cases = {
        {"Release notes", nuv_test::wide("Z:" + odd + "/readme.txt"), u"",
         // Quoted, with '"', '$', '`' escaped and '%' doubled; then the
         // value's own escaping doubles every backslash.
         "xdg-open \"" + home + "/odd \\\\\"q\\\\\" \\\\$x \\\\`y\\\\` 100%%/readme.txt\""},
        // Quoted only where the path holds a character the entry reserves
        // (the temporary folder's name may hold a space).
        {"Tool", nuv_test::wide("Z:" + home + "/tool"), u"--page \"two words\"",
         (home.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos ? home + "/tool"
                                                                          : "\"" + home + "/tool\"") +
             " --page \"two words\""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Each link is saved twice. The single file count checked later shows that the second save
      // replaced the first entry instead of adding another.
      for (int round = 0; round < 2; ++round) {  // a second save replaces the first
        Link out;
        EXPECT_EQ(out.link->SetPath(c.target.c_str()), S_OK);
        EXPECT_EQ(out.link->SetArguments(c.arguments.c_str()), S_OK);
        const std::u16string path = menu + nuv_test::wide(c.name) + u".lnk";
        EXPECT_EQ(out.file->Save(path.c_str(), TRUE), S_OK);
      }
      // The ID is the menu folders and link name, lowercased and joined by hyphens. "Release
      // notes" gives tarvel-velbrin-vst2-release-notes.
      const std::string id = std::string("tarvel-velbrin-vst2-") + (c.name[0] == 'R' ? "release-notes" : "tool");
      const std::string entry = home + "/.local/share/applications/" + id + ".desktop";
      // The entry must match exactly, with no extra keys and the keys in this order.
      EXPECT_EQ(nuv_test::read_text(entry), "[Desktop Entry]\nVersion=1.0\nType=Application\nName=" +
                                                std::string(c.name) + "\nExec=" + c.exec + "\nTerminal=false\n");
      EXPECT_EQ(validated(entry), "");
      EXPECT_TRUE(fs::is_regular_file(home + "/.config/menus/applications-merged/" + id + ".menu"));
    }
    EXPECT_EQ(validated(home + "/.local/share/desktop-directories/tarvel-velbrin-vst2.directory"), "");
    size_t written = 0;
    // Exactly two regular files means each name produced one entry, even though each link was
    // saved twice.
    for (const auto& e : fs::directory_iterator(home + "/.local/share/applications")) written += e.is_regular_file();
    EXPECT_EQ(written, 2u);
    // Not a link file in the emulated drive's menu.
    EXPECT_FALSE(fs::exists(home + "/.local/share/velbrin/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/"
                                   "Tarvel/Velbrin VST2/Release notes.lnk"));
  }
  CoUninitialize();
}

}  // namespace
