// The stand-in's files, folders and paths, through the wide Windows functions.
#include <gtest/gtest.h>
#include <aclapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win32_testing.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "system_test_util.h"
#include "win32/chosen_folder.h"

namespace fs = std::filesystem;

namespace {

using nuv_test::drive_c;
using nuv_test::narrow;
using nuv_test::read_text;
using nuv_test::wide;
using nuv_test::write_text;

std::string world() { return win32test::world_folder(); }

// Thin wrapper over CreateFileW with no security attributes or template; flags default to none.
HANDLE open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

class StandInFiles : public testing::Test {
 protected:
  // C: maps to the drive_c folder, so C:\t is created here. Injected failures are cleared before
  // and after each test, so one left unused cannot hit the next test.
  void SetUp() override {
    fs::create_directories(drive_c() + "/t");
    win32test::clear_injected_failures();
  }
  void TearDown() override { win32test::clear_injected_failures(); }
};

TEST_F(StandInFiles, CreateReadWriteSeekAndSize) {
  HANDLE h = open("C:\\t\\a.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A successful CREATE_NEW leaves the last error at 0.
  EXPECT_EQ(GetLastError(), 0u);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // high starts at 7 to show GetFileSize overwrites it with 0.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 10u);
  EXPECT_EQ(high, 0u);
  LONG distance_high = 0;
  EXPECT_EQ(SetFilePointer(h, 4, &distance_high, FILE_BEGIN), 4u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
  EXPECT_EQ(n, 6u);  // a read at the end is short, not a failure
  EXPECT_EQ(std::string(buffer, n), "456789");
  // After the read the position is 10, so moving back 20 would reach -10. The call fails with
  // ERROR_NEGATIVE_SEEK and returns INVALID_SET_FILE_POINTER.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_BEGIN), 3u);
  // SetEndOfFile cuts the file at the current position, 3.
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 3u);
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(read_text(drive_c() + "/t/a.bin"), "012");

  // A position past 4 GiB goes through both halves.
  h = open("C:\\t\\a.bin", GENERIC_WRITE, 0, OPEN_EXISTING);
  // With the high part 1 and the low part 5, the position is 4294967301. The high half is written
  // back unchanged, and SetEndOfFile extends the file to that size.
  distance_high = 1;
  EXPECT_EQ(SetFilePointer(h, 5, &distance_high, FILE_BEGIN), 5u);
  EXPECT_EQ(distance_high, 1);
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, (1ll << 32) + 5);
  CloseHandle(h);
}

TEST_F(StandInFiles, DispositionsAndTheirErrors) {
  struct Case {
    const char* path;
    DWORD disposition;
    bool opens;
    DWORD error;
  };
  write_text(drive_c() + "/t/present", "data");
  const Case cases[] = {
      {"C:\\t\\present", CREATE_NEW, false, ERROR_FILE_EXISTS},
      {"C:\\t\\present", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
      {"C:\\t\\present", OPEN_EXISTING, true, ERROR_SUCCESS},
      {"C:\\t\\missing", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
      {"C:\\t\\no\\missing", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
      {"C:\\t\\no\\missing", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
      {"C:\\t\\present\\x", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
      {"C:\\t", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},  // a folder needs backup semantics
      {"C:\\t\\made", OPEN_ALWAYS, true, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    // A sentinel error, so each case proves the call set the last error, including ERROR_SUCCESS.
    SetLastError(12345);
    HANDLE h = open(c.path, GENERIC_READ, FILE_SHARE_READ, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // Access 0 with sharing 7 (read, write and delete) and backup semantics opens the folder itself,
  // which the plain OPEN_EXISTING case refused.
  HANDLE folder = open("C:\\t\\", 0, 7, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(folder, &info));
  EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(folder);
}

TEST_F(StandInFiles, SharingRulesWithinTheProcess) {
  write_text(drive_c() + "/t/shared", "x");
  HANDLE writer = open("C:\\t\\shared", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The reader asks only to read, which the writer's FILE_SHARE_READ allows.
  HANDLE reader = open("C:\\t\\shared", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  // The writer shares only reading, so a second handle asking to write fails even though it offers
  // full sharing itself.
  HANDLE second_writer = open("C:\\t\\shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  EXPECT_EQ(second_writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Attributes-only opens never conflict.
  HANDLE probe = open("C:\\t\\shared", 0, 7, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  EXPECT_NE(probe, INVALID_HANDLE_VALUE);
  // The writer and the reader do not share delete, so deleting is refused while they are open.
  EXPECT_FALSE(DeleteFileW(u"C:\\t\\shared"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(probe);
  CloseHandle(reader);
  CloseHandle(writer);
  // Deleting succeeds once every handle is closed.
  EXPECT_TRUE(DeleteFileW(u"C:\\t\\shared"));
}

TEST_F(StandInFiles, ReadOnlyAttributeRefusesWritingAndDeletingToEveryone) {
  write_text(drive_c() + "/t/ro", "keep");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\t\\ro", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(u"C:\\t\\ro") & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // With the read-only attribute set, opening to write, deleting and replacing by a move all fail
  // with ERROR_ACCESS_DENIED.
  EXPECT_EQ(open("C:\\t\\ro", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(u"C:\\t\\ro"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  write_text(drive_c() + "/t/other", "new");
  EXPECT_FALSE(MoveFileExW(u"C:\\t\\other", u"C:\\t\\ro", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(read_text(drive_c() + "/t/ro"), "keep");
  // Clearing the attribute allows deleting again.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\t\\ro", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(u"C:\\t\\ro"));
}

TEST_F(StandInFiles, DiskFullIsReportedByWriteFile) {
  // A POSIX path is passed through as given. Every write to /dev/full fails for lack of space.
  HANDLE h = open("/dev/full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 99;
  EXPECT_FALSE(WriteFile(h, "abc", 3, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  // n, preset to 99, is reset to 0 on failure.
  EXPECT_EQ(n, 0u);
  CloseHandle(h);
}

TEST_F(StandInFiles, TimesRoundTripAndNeedWriteAccess) {
  write_text(drive_c() + "/t/dated", "x");
  HANDLE h = open("C:\\t\\dated", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The creation and write times must round-trip exactly. The access time is passed as null, so it
  // is neither set nor read.
  FILETIME created{0x12345670, 0x01C00000}, written{0x76543210, 0x01D00000};
  ASSERT_TRUE(SetFileTime(h, &created, nullptr, &written));
  FILETIME c{}, w{};
  ASSERT_TRUE(GetFileTime(h, &c, nullptr, &w));
  EXPECT_EQ(c.dwHighDateTime, created.dwHighDateTime);
  EXPECT_EQ(c.dwLowDateTime, created.dwLowDateTime);
  EXPECT_EQ(w.dwHighDateTime, written.dwHighDateTime);
  EXPECT_EQ(w.dwLowDateTime, written.dwLowDateTime);
  CloseHandle(h);
  h = open("C:\\t\\dated", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Setting times through a handle opened only for reading fails with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
}

TEST_F(StandInFiles, FoldersDeletingAndLinks) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\t\\d", nullptr));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\t\\d", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A missing parent gives ERROR_PATH_NOT_FOUND; folders are not made recursively.
  EXPECT_FALSE(CreateDirectoryW(u"C:\\t\\x\\y", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  write_text(drive_c() + "/t/d/f", "x");
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\t\\d"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // RemoveDirectoryW on a file gives ERROR_DIRECTORY, and DeleteFileW on a folder gives
  // ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\t\\d\\f"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_FALSE(DeleteFileW(u"C:\\t\\d"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A link to a folder is removed as a link: what it points to stays.
  fs::create_directory_symlink(drive_c() + "/t/d", drive_c() + "/t/link");
  // A folder link reports both the directory and the reparse-point attribute.
  DWORD attributes = GetFileAttributesW(u"C:\\t\\link");
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\t\\link"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(drive_c() + "/t/link")));
  EXPECT_TRUE(fs::exists(drive_c() + "/t/d/f"));

  EXPECT_TRUE(DeleteFileW(u"C:\\t\\d\\f"));
  EXPECT_FALSE(DeleteFileW(u"C:\\t\\d\\f"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A trailing backslash is accepted when removing a folder.
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\t\\d\\"));
}

TEST_F(StandInFiles, MovesAndCopies) {
  write_text(drive_c() + "/t/a", "AAA");
  write_text(drive_c() + "/t/b", "B");
  // Without MOVEFILE_REPLACE_EXISTING an existing target gives ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(MoveFileExW(u"C:\\t\\a", u"C:\\t\\b", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(u"C:\\t\\a", u"C:\\t\\b", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(read_text(drive_c() + "/t/b"), "AAA");
  EXPECT_FALSE(fs::exists(drive_c() + "/t/a"));

  EXPECT_FALSE(CopyFileW(u"C:\\t\\b", u"C:\\t\\b", FALSE));  // onto itself would empty it
  EXPECT_EQ(read_text(drive_c() + "/t/b"), "AAA");
  // With fail-if-exists set, the second copy to c fails with ERROR_FILE_EXISTS and c keeps its
  // contents.
  EXPECT_TRUE(CopyFileW(u"C:\\t\\b", u"C:\\t\\c", TRUE));
  EXPECT_FALSE(CopyFileW(u"C:\\t\\b", u"C:\\t\\c", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(read_text(drive_c() + "/t/c"), "AAA");
  EXPECT_FALSE(CopyFileW(u"C:\\t\\none", u"C:\\t\\c", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Across file systems a file is copied, then its source removed.
  win32test::inject_failure("MoveFileExW.cross_device", ERROR_NOT_SAME_DEVICE);
  // The injected cross-device failure is used up by this call. Without MOVEFILE_COPY_ALLOWED the
  // move fails with that error.
  EXPECT_FALSE(MoveFileExW(u"C:\\t\\c", u"C:\\t\\e", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  // Injected again, so the next move also meets the cross-device failure; with copying allowed it
  // copies to e and then removes c.
  win32test::inject_failure("MoveFileExW.cross_device", ERROR_NOT_SAME_DEVICE);
  EXPECT_TRUE(MoveFileExW(u"C:\\t\\c", u"C:\\t\\e", MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(read_text(drive_c() + "/t/e"), "AAA");
  EXPECT_FALSE(fs::exists(drive_c() + "/t/c"));
  // /dev/shm, when present, is a separate file system. The file name carries the process id so
  // parallel runs do not collide, and a real cross-device move must also copy and then remove the
  // source.
  if (fs::is_directory("/dev/shm")) {
    std::string outside = "/dev/shm/velbrin-move-" + std::to_string(getpid());
    write_text(outside, "shm");
    EXPECT_TRUE(MoveFileExW(wide(outside).c_str(), u"C:\\t\\from_shm", MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(read_text(drive_c() + "/t/from_shm"), "shm");
    EXPECT_FALSE(fs::exists(outside));
  }
}

// Below a chosen folder every write stops at a link, at a folder of the
// path or at the item's own name, and leaves what the link points to alone;
// the chosen folder itself may be named through a link, and elsewhere links
// are followed as Windows follows them.
TEST_F(StandInFiles, BelowAChosenFolderNoLinkIsFollowed) {
  const std::string t = drive_c() + "/t";
  fs::create_directories(t + "/chosen");
  fs::create_directories(t + "/outside");
  write_text(t + "/outside/secret", "theirs");
  // Permissions 0600 are recorded so the test can later show they were not changed through a link.
  fs::permissions(t + "/outside/secret", static_cast<fs::perms>(0600));
  // Links inside the chosen folder point outside it: sub to the outside folder and name to the
  // secret file. via names the chosen folder itself, and free is a link outside it.
  fs::create_directory_symlink(t + "/outside", t + "/chosen/sub");
  fs::create_symlink(t + "/outside/secret", t + "/chosen/name");
  fs::create_directory_symlink(t + "/chosen", t + "/via");
  fs::create_directory_symlink(t + "/outside", t + "/free");
  write_text(t + "/source", "new");
  // The folder is chosen by way of its link via.
  win32::choose_folder("test", "C:\\t\\via");

  // Builds a one-entry access list granting GENERIC_READ to the world SID and applies it to path,
  // returning the status. The path is copied because SetNamedSecurityInfoW takes a non-const
  // string.
  const auto world_grant = [](const char16_t* path) {
    PACL list = nullptr;
    EXPLICIT_ACCESS_A entry = {};
    unsigned char sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    CreateWellKnownSid(WinWorldSid, nullptr, sid, &size);
    entry.grfAccessPermissions = GENERIC_READ;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.ptstrName = reinterpret_cast<LPSTR>(sid);
    SetEntriesInAclA(1, &entry, nullptr, &list);
    std::u16string name = path;
    const DWORD status = SetNamedSecurityInfoW(reinterpret_cast<LPWSTR>(name.data()), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION, nullptr, nullptr, list, nullptr);
    LocalFree(list);
    return status;
  };
  struct Step {
    const char* name;
    std::function<bool()> run;  // whether the call succeeded
  };
  const std::vector<Step> steps = {
      {"a folder through a link", [] { return CreateDirectoryW(u"C:\\t\\via\\sub\\made", nullptr) != 0; }},
      {"a new file through a link",
       [] {
         HANDLE h = open("C:\\t\\via\\sub\\made.txt", GENERIC_WRITE, 0, CREATE_NEW);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"a file opened at a link's name",
       [] {
         HANDLE h = open("C:\\t\\via\\name", GENERIC_WRITE, 0, TRUNCATE_EXISTING);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"a move through a link", [] { return MoveFileExW(u"C:\\t\\source", u"C:\\t\\via\\sub\\secret",
                                                        MOVEFILE_REPLACE_EXISTING) != 0; }},
      {"a delete through a link", [] { return DeleteFileW(u"C:\\t\\via\\sub\\secret") != 0; }},
      {"rights at a link's name", [&] { return world_grant(u"C:\\t\\via\\name") == ERROR_SUCCESS; }},
      {"rights through a link", [&] { return world_grant(u"C:\\t\\via\\sub\\secret") == ERROR_SUCCESS; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Each write, move, delete or rights change below the chosen folder that would pass through a
    // link fails with ERROR_STOPPED_ON_SYMLINK.
    EXPECT_FALSE(step.run());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_STOPPED_ON_SYMLINK));
  }
  EXPECT_EQ(read_text(t + "/outside/secret"), "theirs");
  EXPECT_EQ(fs::status(t + "/outside/secret").permissions(), static_cast<fs::perms>(0600));
  // Outside still holds only secret, with its text and rights unchanged: nothing was made, moved,
  // deleted or granted there.
  EXPECT_EQ(std::distance(fs::directory_iterator(t + "/outside"), fs::directory_iterator()), 1);

  // The chosen folder named through its link, and a link elsewhere: written as asked.
  EXPECT_TRUE(CreateDirectoryW(u"C:\\t\\via\\made", nullptr));
  // Through via, the chosen folder's own link is followed, and made becomes a real folder inside
  // chosen.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(t + "/chosen/made")));
  EXPECT_TRUE(CreateDirectoryW(u"C:\\t\\free\\made", nullptr));
  EXPECT_TRUE(fs::is_directory(t + "/outside/made"));
  // With no folder chosen, via\sub is followed like any link and again is created inside outside.
  win32::choose_folder("test", "");
  EXPECT_TRUE(CreateDirectoryW(u"C:\\t\\via\\sub\\again", nullptr));
}

TEST_F(StandInFiles, FindListsSortedWithDotEntries) {
  fs::create_directories(drive_c() + "/t/list/Sub");
  write_text(drive_c() + "/t/list/b.txt", "12345");
  write_text(drive_c() + "/t/list/A.txt", "1");
  write_text(drive_c() + "/t/list/c.bin", "1");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\t\\list\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  // The do loop handles the entry returned by FindFirstFileW before asking for the next.
  do {
    names.push_back(narrow(data.cFileName));
    if (names.back() == "b.txt") {
      EXPECT_EQ(data.nFileSizeLow, 5u);
    }
    if (names.back() == "Sub") {
      EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    }
  } while (FindNextFileW(find, &data));
  // The listing ends with ERROR_NO_MORE_FILES.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  // Dot entries come first, then names sorted without regard to case, so A.txt, b.txt, c.bin and
  // Sub.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "b.txt", "c.bin", "Sub"}));

  // Forward slashes are accepted, and *.TXT matches without regard to case. The first match is
  // A.txt by the same ordering.
  find = FindFirstFileW(u"C:/t/list/*.TXT", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(narrow(data.cFileName), "A.txt");
  FindClose(find);
  // No match in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder gives
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileW(u"C:\\t\\list\\*.none", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(u"C:\\t\\nothere\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(StandInFiles, FullPathNames) {
  fs::create_directories(drive_c() + "/w/sub");
  const std::string before = fs::current_path().string();
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\w\\sub"));
  WCHAR buffer[MAX_PATH];
  // The result is 8, the length of C:\w\sub without the terminator.
  ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 8u);
  EXPECT_EQ(narrow(buffer), "C:\\w\\sub");
  struct Case {
    std::string in, out;
  };
  // The drive letter is upper-cased and slashes become backslashes. Dot parts and doubled
  // separators are resolved, and .. stops at the root. C:z resolves against the current folder
  // because it lies on C, while D:z goes to the root of D. POSIX paths map to Z:, a path under
  // drive_c maps back to C:, and UNC paths keep their server and share.
  const Case cases[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"c:/a/b/", "C:\\a\\b\\"},
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:\\a\\\\b", "C:\\a\\b"},
      {"C:\\..", "C:\\"},
      {"x.txt", "C:\\w\\sub\\x.txt"},
      {"..\\y", "C:\\w\\y"},
      {".", "C:\\w\\sub"},
      {"C:z", "C:\\w\\sub\\z"},
      {"D:z", "D:\\z"},
      {"/usr/lib", "Z:\\usr\\lib"},
      {"Z:\\tmp\\..\\etc", "Z:\\etc"},
      {drive_c() + "/w", "C:\\w"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
  };
  for (const Case& c : cases) {
    WCHAR* part = nullptr;
    DWORD n = GetFullPathNameW(wide(c.in).c_str(), MAX_PATH, buffer, &part);
    EXPECT_EQ(narrow(buffer), c.out) << c.in;
    // On success the count excludes the terminator.
    EXPECT_EQ(n, c.out.size()) << c.in;
  }
  // C:\w\sub\x.txt has 14 characters, so a 4-character buffer gets back 15, which counts the
  // terminator.
  EXPECT_EQ(GetFullPathNameW(u"x.txt", 4, buffer, nullptr), 15u);  // the size it needs
  // An empty path fails with 0.
  EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, buffer, nullptr), 0u);
  fs::current_path(before);
}

TEST_F(StandInFiles, FileUrls) {
  struct Case {
    const char16_t* url;
    const char* path;  // null: not a file URL
  };
  const Case cases[] = {
      {u"file:///C:/a%20b/c.txt", "C:\\a b\\c.txt"},
      {u"FILE:///c|/x", "C:\\x"},
      {u"file://localhost/C:/x", "C:\\x"},
      {u"file://C:/x", "C:\\x"},
      {u"file:///home/u/x", "Z:\\home\\u\\x"},
      {u"file://server/share/x", "\\\\server\\share\\x"},
      {u"file:///C:/caf%C3%A9", "C:\\caf\xC3\xA9"},
      {u"http://example.org/x", nullptr},
      {u"file:///C:/a%00b", nullptr},
  };
  for (const Case& c : cases) {
    WCHAR out[MAX_PATH];
    DWORD size = MAX_PATH;
    HRESULT result = PathCreateFromUrlW(c.url, out, &size, 0);
    if (!c.path) {
      // A URL that is not a file URL, or one containing an encoded null byte, gives E_INVALIDARG.
      EXPECT_EQ(result, E_INVALIDARG);
      continue;
    }
    ASSERT_EQ(result, S_OK);
    std::string utf8;
    // Converts the UTF-16 result to UTF-8 by hand. Only units below 0x800 are handled, as one or
    // two bytes, which covers every expected path here.
    for (WCHAR* p = out; *p; ++p) {
      char16_t ch = *p;
      if (ch < 0x80) {
        utf8 += static_cast<char>(ch);
      } else {
        utf8 += static_cast<char>(0xC0 | (ch >> 6));
        utf8 += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    EXPECT_EQ(utf8, c.path);
  }
}

TEST_F(StandInFiles, SpecialFoldersLieInTheWorld) {
  struct Case {
    int csidl;
    const char* path;
  };
  const Case cases[] = {
      {CSIDL_APPDATA, "C:\\Users\\user\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, "C:\\Users\\user\\AppData\\Local"},
      {CSIDL_COMMON_PROGRAMS, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
      {CSIDL_PROGRAM_FILESX86, "C:\\Program Files (x86)"},
      {CSIDL_WINDOWS, "C:\\Windows"},
      {CSIDL_FONTS, "C:\\Windows\\Fonts"},
      {CSIDL_PERSONAL, "C:\\Users\\user\\Documents"},
      {CSIDL_DESKTOPDIRECTORY, "C:\\Users\\user\\Desktop"},
      {CSIDL_COMMON_APPDATA, "C:\\ProgramData"},
  };
  for (const Case& c : cases) {
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, out, c.csidl, FALSE)) << c.csidl;
    EXPECT_EQ(narrow(out), c.path);
    // Skipping the first three characters drops the drive prefix, and the loop turns backslashes
    // into slashes. For example, C:\Windows\Fonts becomes Windows/Fonts, checked under drive_c.
    std::string below = c.path + 3;
    for (char& ch : below) ch = ch == '\\' ? '/' : ch;
    EXPECT_TRUE(fs::is_directory(drive_c() + "/" + below)) << c.path;
    // SHGetFolderPathW must give the same path as SHGetSpecialFolderPathW.
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, 0, out), S_OK);
    EXPECT_EQ(narrow(out), c.path);
  }
  WCHAR out[MAX_PATH];
  // An unknown CSIDL makes SHGetSpecialFolderPathW return false even with create set, and
  // SHGetFolderPathW return E_INVALIDARG.
  EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, out, 0x77, TRUE));
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x77, nullptr, 0, out), E_INVALIDARG);

  DWORD n = GetTempPathW(MAX_PATH, out);
  EXPECT_EQ(narrow(out), "C:\\Users\\user\\AppData\\Local\\Temp\\");
  // GetTempPathW ends with a backslash and returns the length without the terminator.
  EXPECT_EQ(n, narrow(out).size());
  EXPECT_TRUE(fs::is_directory(world() + "/drive_c/Users/user/AppData/Local/Temp"));
}

TEST_F(StandInFiles, InjectedFailuresCarryTheirError) {
  win32test::inject_failure("CreateFileW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(open("C:\\t\\any", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // An injected failure affects one call only, so the same open then succeeds.
  HANDLE h = open("C:\\t\\any", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

}  // namespace
