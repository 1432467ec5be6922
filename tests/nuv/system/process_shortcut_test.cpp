// Processes, shortcuts and special folders of the base library.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/win32/fnc_win32.h"
#include "nuv/util/LogMgr.h"
#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::drive_c;
using nuv_test::narrow;
using nuv_test::wait_for_lines;
using nuv_test::wide;

// A copy of the child program under a name of this test process's own, so
// that ending processes by name never reaches another test's children.
std::string own_child(const std::string& name) {
  // Copying with overwrite_existing lets a rerun that gets the same process id reuse the name. The
  // returned path is what the tests launch and what ExecuteProcess compares with the child's
  // second output line.
  const std::string path = win32test::world_folder() + "/" + name;
  fs::copy_file(CHILD_PROGRAM, path, fs::copy_options::overwrite_existing);
  return path;
}

// Builds the command line x, then the quoted output path, then the seconds. The program path goes
// in separately, so x only fills the first token's slot. The caller owns both returned handles and
// must close them.
PROCESS_INFORMATION start(const std::string& program, const std::string& out, int seconds) {
  std::u16string line = wide("x \"" + out + "\" " + std::to_string(seconds));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  // Returns only once the output file has lines, so the child is known to be running before any
  // lookup by name.
  EXPECT_FALSE(wait_for_lines(out).empty());
  return info;
}

// The child writes its current folder to child_out.txt in that folder, so the file's location
// already shows where the child started.
TEST(ExecuteProcess, StartsInTheGivenOrTheCallersFolder) {
  const std::string program = own_child("child_exec_" + std::to_string(getpid()));
  const std::string here = win32test::world_folder() + "/here", there = win32test::world_folder() + "/there";
  fs::create_directories(here);
  fs::create_directories(there);
  const fs::path before = fs::current_path();
  fs::current_path(here);
  EXPECT_EQ(nuv::sys::execute_process(program, "", 0, false, true), 0);
  // Compared against the canonical form because the child reports a resolved path.
  EXPECT_EQ(wait_for_lines(here + "/child_out.txt").at(0), "cwd=" + fs::canonical(here).string());
  EXPECT_EQ(nuv::sys::execute_process(program, there, 0, false, false), 0);
  const auto lines = wait_for_lines(there + "/child_out.txt");
  EXPECT_EQ(lines, (std::vector<std::string>{"cwd=" + fs::canonical(there).string(), program}));
  // Every check above is an EXPECT, not an ASSERT, so this restore is always reached and later
  // tests keep their original current folder.
  fs::current_path(before);

  nuv_test::LogCapture log;
  // A launch that cannot start returns FncErr_EXECUTE and logs exactly two entries: the attempt at
  // level 4, then the failure with its Windows code. The texts are compared byte for byte, so any
  // wording change in execute_process breaks this test.
  EXPECT_EQ(nuv::sys::execute_process("C:\\no\\such.exe", "", 0, false, false), nuv::sys::FncErr_EXECUTE);
  const auto entries = log.take();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, 4);
  EXPECT_EQ(entries[0].message, "execute_process(): Lauching \"C:\\no\\such.exe\"");
  EXPECT_EQ(entries[1].message, "execute_process(): Cannot create process. Returned Windows error code 0x00000002.");
}

TEST(FindAndKillProcess, WholeNamesOnlyAndEveryMatchEnded) {
  const std::string name = "child_kill_" + std::to_string(getpid());
  const std::string program = own_child(name);
  const std::string world = win32test::world_folder();
  // Both children are asked to live 60 seconds, well beyond the test, so only kill_process_by_name
  // can end them.
  PROCESS_INFORMATION a = start(program, world + "/a.txt", 60);
  PROCESS_INFORMATION b = start(program, world + "/b.txt", 60);

  struct Case {
    std::string name;
    bool found;
  };
  std::string upper = name;
  // The upper-case copy shows that the lookup ignores case.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // A prefix, a name with its first character cut, the name plus .exe and the empty name must all
  // miss: only the whole name without extension matches.
  const Case cases[] = {{name, true}, {upper, true}, {"child_kill", false}, {name.substr(1), false},
                        {name + ".exe", false}, {"", false}};
  for (const Case& c : cases) {
    // Starting at -1 shows that find_process writes 0 into id on a miss rather than leaving it
    // alone.
    int id = -1;
    EXPECT_EQ(nuv::sys::find_process(id, c.name), c.found) << c.name;
    if (c.found) {
      // Either child may be the one reported.
      EXPECT_TRUE(id == static_cast<int>(a.dwProcessId) || id == static_cast<int>(b.dwProcessId)) << c.name;
    } else {
      EXPECT_EQ(id, 0) << c.name;
    }
  }

  {
    nuv_test::LogCapture log;
    // A partial name and the empty name both return 0. Only the empty name logs, through
    // find_process.
    EXPECT_EQ(nuv::sys::kill_process_by_name("child_kill"), 0);  // a part of the name ends nothing
    EXPECT_EQ(nuv::sys::kill_process_by_name(""), 0);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"find_process(): empty process name."});
  }
  DWORD code = 0;
  GetExitCodeProcess(a.hProcess, &code);
  // Child a is still running, so neither call above ended anything.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

  nuv_test::LogCapture log;
  EXPECT_EQ(nuv::sys::kill_process_by_name(name.c_str()), 0);
  const std::string remaining = "kill_process_by_name(): Remaining process \"" + name +
                                "\" has been detected and must be killed.";
  // One Remaining message per matching process, two here, in identical text.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{remaining, remaining}));
  for (const PROCESS_INFORMATION& info : {a, b}) {
    // The wait is bounded by hang_ms_left, so a child that was not ended fails the test instead of
    // hanging it.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, testsupport::hang_ms_left()),
              static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
  int id = -1;
  EXPECT_FALSE(nuv::sys::find_process(id, name));
  // With no match left, a second kill returns 0 and logs nothing.
  EXPECT_EQ(nuv::sys::kill_process_by_name(name.c_str()), 0);
  EXPECT_TRUE(log.messages().empty());
}

// A function-local static, because visit is a plain function with no capture. Tests must clear it
// between enumerations.
std::set<int>& visited() {
  static std::set<int> ids;
  return ids;
}

// Called once per thread with the caller's value, an opened thread handle and the thread id. The
// 42 check proves the value passes through unchanged.
void visit(int user, void* handle, int thread_id) {
  EXPECT_EQ(user, 42);
  EXPECT_NE(handle, nullptr);
  visited().insert(thread_id);
}

TEST(ProcessThreads, VisitedWithOrWithoutTheCallingThread) {
  bool stop = false;
  std::mutex mutex;
  std::condition_variable cv;
  DWORD other_id = 0;
  // The second thread publishes its id under the mutex and then parks on the condition variable
  // until stop is set, so it is alive for both enumerations.
  std::thread other([&] {
    std::unique_lock<std::mutex> lock(mutex);
    other_id = GetCurrentThreadId();
    cv.notify_all();
    cv.wait(lock, [&] { return stop; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    // A nonzero other_id means the second thread is running and its id is valid.
    cv.wait(lock, [&] { return other_id != 0; });
  }
  const int self = static_cast<int>(GetCurrentProcessId()), me = static_cast<int>(GetCurrentThreadId());
  // With false the calling thread is skipped but the other thread is visited.
  EXPECT_EQ(nuv::sys::for_each_process_thread(self, false, visit, 42, THREAD_QUERY_INFORMATION), 0);
  EXPECT_EQ(visited().count(me), 0u);
  EXPECT_EQ(visited().count(static_cast<int>(other_id)), 1u);
  visited().clear();
  // With true the calling thread is visited too.
  nuv::sys::for_each_process_thread(self, true, visit, 42, THREAD_QUERY_INFORMATION);
  EXPECT_EQ(visited().count(me), 1u);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // stop is set under the mutex, so the waiting thread cannot miss it between checking and
    // sleeping.
    stop = true;
  }
  cv.notify_all();
  other.join();
}

// The target, working folder and arguments stored in a link file.
std::vector<std::string> read_link(const std::u16string& path) {
  // Each call opens its own apartment-threaded COM scope and closes it at the end. If creating,
  // querying or loading fails, the vector comes back empty; otherwise it holds the target, the
  // working folder and the arguments, each read into a MAX_PATH buffer.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  std::vector<std::string> out;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                       reinterpret_cast<void**>(&link)) == S_OK &&
      link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK &&
      file->Load(path.c_str(), STGM_READ) == S_OK) {
    WCHAR text[MAX_PATH];
    link->GetPath(text, MAX_PATH, nullptr, 0);
    out.push_back(narrow(text));
    link->GetWorkingDirectory(text, MAX_PATH);
    out.push_back(narrow(text));
    link->GetArguments(text, MAX_PATH);
    out.push_back(narrow(text));
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return out;
}

TEST(CreateShortcut, WrittenReadBackAndReplaced) {
  const std::string folder = nuv::sys::FileRefFactory_get_csidl_path(CSIDL_COMMON_PROGRAMS) + "\\Tarvel";
  // The common programs folder lies under drive_c, as SpecialFolders shows, so its Tarvel
  // subfolder is made directly on disk.
  fs::create_directories(drive_c() + "/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarvel");
  const std::string path = folder + "\\Release notes.lnk";
  EXPECT_EQ(nuv::sys::create_shortcut(path, "C:\\Plugins\\readme.txt", "", ""), 0);
  // An empty working folder and empty arguments read back as empty strings.
  EXPECT_EQ(read_link(wide(path)), (std::vector<std::string>{"C:\\Plugins\\readme.txt", "", ""}));
  EXPECT_EQ(nuv::sys::create_shortcut(path, "C:\\Other\\readme.txt", "C:\\Other", "--show"), 0);
  // A second call on the same path replaces all three fields.
  EXPECT_EQ(read_link(wide(path)), (std::vector<std::string>{"C:\\Other\\readme.txt", "C:\\Other", "--show"}));

  nuv_test::LogCapture log;
  // A missing subfolder lets creation succeed but makes Save fail, which logs the returned HRESULT
  // as a signed decimal.
  EXPECT_EQ(nuv::sys::create_shortcut(folder + "\\missing\\x.lnk", "C:\\x", "", ""), nuv::sys::FncErr_SHORTCUT_SAVE);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"create_shortcut(): Save() failed. Returned code -2147024893."});
  win32test::inject_failure("CoCreateInstance", ERROR_OUTOFMEMORY);
  // The injected CoCreateInstance failure yields FncErr_SHORTCUT_CREATE.
  EXPECT_EQ(nuv::sys::create_shortcut(path, "C:\\x", "", ""), nuv::sys::FncErr_SHORTCUT_CREATE);
  // A malformed target is refused with -3493.
  EXPECT_EQ(nuv::sys::create_shortcut(path, "C:\\bad\xC3", "", ""), -3493);
  EXPECT_EQ(read_link(wide(path)).at(0), "C:\\Other\\readme.txt");

  // A thread in the multithreaded apartment cannot make a shell link.
  std::thread([&] {
    // ASSERT inside the lambda only leaves the lambda; join still runs.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(nuv::sys::create_shortcut(path, "C:\\x", "", ""), nuv::sys::FncErr_SHORTCUT_COM);
    CoUninitialize();
  }).join();
}

TEST(SpecialFolders, PathsAndFailures) {
  // The special folders resolve to fixed paths under drive_c.
  EXPECT_EQ(nuv::sys::FileRefFactory_get_csidl_path(CSIDL_APPDATA), "C:\\Users\\user\\AppData\\Roaming");
  EXPECT_EQ(nuv::sys::FileRefFactory_get_csidl_path(CSIDL_PROGRAM_FILES), "C:\\Program Files");
  nuv_test::LogCapture log;
  // An unknown CSIDL value logs its hex value and Windows code, then throws runtime_error.
  EXPECT_THROW(nuv::sys::FileRefFactory_get_csidl_path(0x77), std::runtime_error);
  EXPECT_EQ(log.messages(), std::vector<std::string>{
                                "FileRefFactory_get_csidl_path(): Cannot retrieve specific directory (CSIDL "
                                "0x00000077). Returned Windows error code 0x00000057."});
}

TEST(SpecialFolders, TheLogNeverLandsAtADriveRoot) {
  const std::string tag = std::to_string(getpid());
  const std::string maker = "Tarvel_" + tag, file = "log_" + tag + ".txt";
  // Without the roaming folder: in the temporary folder, under a name of
  // the run's own.
  win32test::inject_failure("SHGetFolderPathW", ERROR_PATH_NOT_FOUND);
  // With the roaming folder unavailable, open_log falls back to the temp folder. The name joins
  // maker, application, process id and file with hyphens, so parallel runs never share a log.
  EXPECT_EQ(nuv::util::LogMgr::open_log(maker.c_str(), "PluginInstaller", file.c_str()), 0);
  EXPECT_FALSE(fs::exists("/" + maker));
  EXPECT_TRUE(fs::exists(drive_c() + "/Users/user/AppData/Local/Temp/" + maker + "-PluginInstaller-" + tag + "-" + file));
  // Names whose path does not fit the buffer once in UTF-8.
  std::string long1, long2;
  // 500 and 250 two-byte pairs give 1000 and 500 bytes, too long for the buffer once the path is
  // built.
  for (int i = 0; i < 500; ++i) long1 += "\xC3\xA9";
  for (int i = 0; i < 250; ++i) long2 += "\xC3\xA9";
  EXPECT_EQ(nuv::util::LogMgr::open_log(long1.c_str(), long2.c_str(), file.c_str()), -1);
  // Any file at the drive root is removed before the check, so a failure does not leave it behind
  // for later runs.
  const bool at_root = fs::exists("/" + file);
  if (at_root) fs::remove("/" + file);
  EXPECT_FALSE(at_root);
  // A file name that would be cut.
  EXPECT_EQ(nuv::util::LogMgr::open_log(maker.c_str(), "PluginInstaller", std::string(1300, 'n').c_str()), -1);

  // The injected failure no longer applies, so the log lands in Roaming under maker and
  // application folders.
  EXPECT_EQ(nuv::util::LogMgr::open_log(maker.c_str(), "PluginInstaller", file.c_str()), 0);
  EXPECT_TRUE(fs::exists(drive_c() + "/Users/user/AppData/Roaming/" + maker + "/PluginInstaller/" + file));
}

}  // namespace
