// The stand-in's processes and tool-help snapshots.
#include <gtest/gtest.h>
#include <tlhelp32.h>
#include <unistd.h>
#include <win32_testing.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::narrow;
using nuv_test::wide;

std::vector<std::string> read_lines(const std::string& host) { return nuv_test::wait_for_lines(host); }

std::string child_name() { return fs::path(CHILD_PROGRAM).filename().string(); }

// Ids of the listed children of this process whose program file's name is
// `name` (other test processes may run the same program meanwhile).
std::vector<DWORD> listed(const std::string& name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
    if (narrow(entry.szExeFile) == name && entry.th32ParentProcessID == static_cast<DWORD>(getpid()))
      ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

TEST(StandInProcess, StartsWithArgumentVectorFolderAndExitCode) {
  const std::string out = win32test::world_folder() + "/args.txt";
  fs::create_directories(win32test::world_folder() + "/here");
  // Windows quoting: a quoted argument with blanks, an escaped quote, and
  // shell characters that stay plain text.
  std::u16string line = wide("child \"" + out + "\" 0 \"two words\" a\\\"b ;rm$(x)|`y` c:\\dir\\");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(wide(CHILD_PROGRAM).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             wide(win32test::world_folder() + "/here").c_str(), &startup, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, testsupport::hang_ms_left()), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 7u);
  auto lines = read_lines(out);
  EXPECT_EQ(lines, (std::vector<std::string>{"cwd=" + fs::canonical(win32test::world_folder() + "/here").string(),
                                              "child", out, "0", "two words", "a\"b", ";rm$(x)|`y`", "c:\\dir\\"}));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

TEST(StandInProcess, MissingProgramOrFolderFails) {
  PROCESS_INFORMATION info{};
  STARTUPINFOW startup{};
  EXPECT_FALSE(CreateProcessW(u"C:\\no\\such.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CreateProcessW(wide(CHILD_PROGRAM).c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              u"C:\\no\\folder", &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(StandInProcess, FoundInSnapshotOpenedAndTerminated) {
  const std::string out = win32test::world_folder() + "/long.txt";
  std::u16string line = wide("child \"" + out + "\" 60");
  STARTUPINFOW startup{};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(wide(CHILD_PROGRAM).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &info));
  ASSERT_FALSE(read_lines(out).empty());
  auto ids = listed(child_name());
  ASSERT_EQ(ids, std::vector<DWORD>{info.dwProcessId});

  HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, info.dwProcessId);
  ASSERT_NE(modules, INVALID_HANDLE_VALUE);
  MODULEENTRY32W module;
  module.dwSize = sizeof module;
  ASSERT_TRUE(Module32FirstW(modules, &module));
  EXPECT_EQ(narrow(module.szModule), child_name());  // the program file comes first
  CloseHandle(modules);

  HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 thread;
  thread.dwSize = sizeof thread;
  bool seen = false;
  for (BOOL ok = Thread32First(threads, &thread); ok; ok = Thread32Next(threads, &thread))
    seen = seen || thread.th32OwnerProcessID == info.dwProcessId;
  EXPECT_TRUE(seen);
  CloseHandle(threads);

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  HANDLE opened = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, info.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(TerminateProcess(opened, 1));  // no right to end it
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(opened);
  opened = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, info.dwProcessId);
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(TerminateProcess(opened, 42));
  EXPECT_EQ(WaitForSingleObject(opened, testsupport::hang_ms_left()), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(listed(child_name()).empty());
  EXPECT_FALSE(TerminateProcess(opened, 1));  // it has ended
  CloseHandle(opened);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// Processes and threads that end while a snapshot reads /proc: each snapshot
// is taken whole from what was still there (an ended process is left out,
// never an error or an exception), and each module snapshot of a child is
// either whole or refused because the child is gone (or, while it ends or
// starts its program, cannot be read).
TEST(StandInProcess, SnapshotsWhileProcessesAndThreadsEnd) {
  const std::string out = win32test::world_folder() + "/short.txt";
  std::atomic<bool> stop{false};
  std::atomic<DWORD> latest{0};
  std::thread churn([&] {
    while (!stop.load()) {
      std::u16string line = wide("child \"" + out + "\" 0");
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION info{};
      if (!CreateProcessW(wide(CHILD_PROGRAM).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info))
        continue;
      latest.store(info.dwProcessId);
      std::thread([] {}).join();
      WaitForSingleObject(info.hProcess, testsupport::hang_ms_left());
      CloseHandle(info.hThread);
      CloseHandle(info.hProcess);
    }
  });
  int processes_listed = 0, modules_taken = 0;
  for (int round = 0; round < 150; ++round) {
    HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
    ASSERT_NE(all, INVALID_HANDLE_VALUE) << round;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL ok = Process32FirstW(all, &entry); ok; ok = Process32NextW(all, &entry)) ++processes_listed;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(CloseHandle(all));

    HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, latest.load());
    if (modules == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      EXPECT_TRUE(error == ERROR_INVALID_PARAMETER || error == ERROR_ACCESS_DENIED) << round << ": " << error;
    } else {
      ++modules_taken;
      EXPECT_TRUE(CloseHandle(modules));
    }
  }
  stop.store(true);
  churn.join();
  // The children wrote where they were told, whatever the world's path holds.
  EXPECT_TRUE(fs::exists(out)) << out;
  EXPECT_GT(processes_listed, 150);  // at least this process each time
  EXPECT_GT(modules_taken, 0);      // latest is 0 (this process) until the first child starts
}

TEST(StandInProcess, ForeignProcessesAndBadIds) {
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Process ids are below 2^22 on Linux.
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF0u), nullptr);
  HANDLE parent = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(getppid()));
  ASSERT_NE(parent, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(parent, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  CloseHandle(parent);
}

}  // namespace
