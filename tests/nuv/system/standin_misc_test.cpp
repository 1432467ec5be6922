// The stand-in's times, OS version, UUIDs and shell links.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <win32_testing.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::narrow;

uint64_t ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

TEST(StandInTimes, SystemTimesAndFileTimes) {
  struct Case {
    SYSTEMTIME st;
    uint64_t ticks;
    WORD weekday;
  };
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
  const SYSTEMTIME bad[] = {{2001, 2, 0, 29, 0, 0, 0, 0}, {2001, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
                            {2001, 1, 0, 1, 24, 0, 0, 0}, {2001, 1, 0, 1, 0, 0, 0, 1000}};
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  FILETIME negative{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));

  FILETIME now, local, back;
  GetSystemTimeAsFileTime(&now);
  EXPECT_GT(ticks(now), 133000000000000000ull);  // after 2022
  ASSERT_TRUE(FileTimeToLocalFileTime(&now, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(ticks(back), ticks(now));
}

TEST(StandInSystem, AnswersAsSixtyFourBitWindows) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_EQ(sizeof info, 148u);
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 10u);
  info.dwOSVersionInfoSize = 10;
  EXPECT_FALSE(GetVersionExA(&info));
  SYSTEM_INFO system;
  GetNativeSystemInfo(&system);
  EXPECT_EQ(system.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  BOOL wow = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
  EXPECT_FALSE(wow);
}

TEST(StandInUuid, RandomVersionFourAndFailureReported) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    UUID id;
    ASSERT_EQ(UuidCreate(&id), RPC_S_OK);
    EXPECT_EQ(id.Data3 >> 12, 4);
    EXPECT_EQ(id.Data4[0] & 0xC0, 0x80);
    seen.insert(std::string(reinterpret_cast<const char*>(&id), sizeof id));
  }
  EXPECT_EQ(seen.size(), 100u);
  win32test::inject_failure("UuidCreate", RPC_S_UUID_NO_ADDRESS);
  UUID id;
  EXPECT_EQ(UuidCreate(&id), RPC_S_UUID_NO_ADDRESS);
}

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
  void* none = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &none),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  const std::u16string path = u"C:\\links\\Release notes.lnk";
  fs::create_directories(win32test::world_folder() + "/drive_c/links");
  {
    Link out;
    EXPECT_EQ(out.link->SetPath(u"C:\\Plugins\\readme.txt"), S_OK);
    EXPECT_EQ(out.link->SetWorkingDirectory(u"C:\\Plugins"), S_OK);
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

  EXPECT_EQ(in.file->Save(u"C:\\missing\\x.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(in.file->Load(u"C:\\links\\none.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  void* other = nullptr;
  GUID unknown_class{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(unknown_class, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &other),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(other, nullptr);
  CoUninitialize();
}

}  // namespace
