// Files: opening, reading, writing, positions, lengths and dates, each
// failure code produced by a real failure where the system can give one.
#include <gtest/gtest.h>
#include <unistd.h>
#include <win32_testing.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log_capture.h"
#include "nuv/sys/File.h"
#include "nuv/sys/FileRef.h"
#include "nuv/sys/UtcTime.h"
#include "system_test_util.h"

namespace fs = std::filesystem;

namespace {

using nuv::sys::File;
using nuv::sys::UtcTime;
using nuv_test::drive_c;
using nuv_test::read_text;
using nuv_test::write_text;

// Each test starts with C:\Temp\ten.bin holding the ten digits, written through drive_c(), the
// host folder behind the C: paths. Injected failures are cleared after every test, so a fault set
// in one test does not reach the next.
class Files : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive_c() + "/Temp");
    write_text(drive_c() + "/Temp/ten.bin", "0123456789");
  }
  void TearDown() override { win32test::clear_injected_failures(); }
  // Collects the messages the file code logs. take() empties it, so later checks see only what
  // came after.
  nuv_test::LogCapture log;
};

// make_flags takes read, write, create and erase in that order. The logged masks show read alone
// as 1b, write alone as 11b, and write with create and erase as 1111b.
const int kRead = File::make_flags(true, false, false, false);
const int kWrite = File::make_flags(false, true, false, false);
const int kCreate = File::make_flags(false, true, true, false);
const int kErase = File::make_flags(false, true, false, true);

TEST_F(Files, OpenFlagsAndTheirMessages) {
  struct Case {
    int flags;
    const char* path;
    int result;
    std::vector<std::string> messages;
  };
  // No access at all, and erase without write, are refused by File itself with their own texts.
  // The missing file fails with write alone because, without create, the file must already exist.
  // C:\Nowhere fails even with create because its folder is missing, and the message carries the
  // system's error code.
  const Case cases[] = {
      {0, "C:\\Temp\\ten.bin", File::Err_OPEN,
       {"open(): Cannot open with no read and no write permission. Path: \"C:\\Temp\\ten.bin\""}},
      {File::make_flags(true, false, false, true), "C:\\Temp\\ten.bin", File::Err_OPEN,
       {"open(): We forbid opening a file with create or erase flags without write flag. Path: \"C:\\Temp\\ten.bin\""}},
      {kRead, "C:\\Temp\\ten.bin", 0, {"open(): file \"C:\\Temp\\ten.bin\" opened successfully with flags 00000001b."}},
      {File::make_flags(false, true, true, true), "C:\\Temp\\new.bin", 0,
       {"open(): file \"C:\\Temp\\new.bin\" opened successfully with flags 00001111b."}},
      {kWrite, "C:\\Temp\\missing.bin", File::Err_OPEN,
       {"open(): Cannot open or create file \"C:\\Temp\\missing.bin\" with flags 11b. Returned Windows error code "
        "0x00000002."}},
      {File::make_flags(false, true, true, true), "C:\\Nowhere\\x.bin", File::Err_OPEN,
       {"open(): Cannot open or create file \"C:\\Nowhere\\x.bin\" with flags 1111b. Returned Windows error code "
        "0x00000003."}},
  };
  for (const Case& c : cases) {
    File file;
    // The path and flags are added to the failure message to mark which case failed.
    EXPECT_EQ(file.open(c.path, c.flags), c.result) << c.path << " " << c.flags;
    EXPECT_EQ(file.is_open(), c.result == 0);
    EXPECT_EQ(log.messages(), c.messages) << c.path << " " << c.flags;
    if (file.is_open()) file.close();
    // Clearing the log here means each case compares only its own messages.
    log.take();
  }
  File file;
  ASSERT_EQ(file.open("C:\\Temp\\ten.bin", kRead), 0);
  // A second open on a File that is already open fails and leaves the first handle in place.
  EXPECT_EQ(file.open("C:\\Temp\\ten.bin", kRead), File::Err_OPEN);
  EXPECT_EQ(file.open("C:\\Temp\\ten.bin", 0), File::Err_OPEN);  // both texts
  // The log holds the success line at 0, then the repeated open's text at 1. The open with no
  // flags logs two texts, at 2 and 3, and the already-opened one comes last.
  const auto messages = log.messages();
  EXPECT_EQ(messages.at(1), "open(): already opened.");
  EXPECT_EQ(messages.at(3), "open(): already opened.");
  File other;
  // A path whose bytes are not valid UTF-8 is refused with its own code rather than Err_OPEN.
  EXPECT_EQ(other.open("C:\\Temp\\caf\xC3", kRead), -3493);  // not UTF-8
}

TEST_F(Files, CreateEraseAndOpenAlways) {
  {
    File file;
    ASSERT_EQ(file.open("C:\\Temp\\ten.bin", kErase), 0);  // an existing file is emptied
  }
  EXPECT_EQ(read_text(drive_c() + "/Temp/ten.bin"), "");
  write_text(drive_c() + "/Temp/ten.bin", "0123456789");
  {
    File file;
    ASSERT_EQ(file.open("C:\\Temp\\ten.bin", kCreate), 0);  // kept as it is
    // Writing two bytes at position 0 overwrites only those two bytes, giving ab23456789, so
    // create without erase neither truncates nor appends.
    ASSERT_EQ(file.write("ab", 2), 0);
  }
  EXPECT_EQ(read_text(drive_c() + "/Temp/ten.bin"), "ab23456789");
  {
    File file;
    ASSERT_EQ(file.open("C:\\Temp\\made.bin", kCreate), 0);
    // The log is emptied inside the block, so the one message left comes from leaving scope:
    // destroying an open File closes it.
    log.take();
  }
  EXPECT_EQ(log.messages(), std::vector<std::string>{"close(): file \"C:\\Temp\\made.bin\" successfully closed."});
  EXPECT_TRUE(fs::exists(drive_c() + "/Temp/made.bin"));
}

TEST_F(Files, ReadsPositionsAndLengths) {
  File file;
  ASSERT_EQ(file.open("C:\\Temp\\ten.bin", kRead), 0);
  char buffer[10] = {};
  // From position 6 only four bytes remain. A 10-byte read reports Err_READ_PAST_END, yet it fills
  // the first four bytes and leaves the position at the end, 10.
  ASSERT_EQ(file.seek(6), 0);
  EXPECT_EQ(file.read(buffer, 10), File::Err_READ_PAST_END);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  int64_t pos = -1, length = -1;
  EXPECT_EQ(file.get_pos(pos), 0);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(file.get_length(length), 0);
  EXPECT_EQ(length, 10);
  log.take();
  // A negative position fails with Err_SEEK, and the log names the position, the path and the
  // system code.
  EXPECT_EQ(file.seek(-1), File::Err_SEEK);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"seek(): Cannot seek to position -1 on file \"C:\\Temp\\ten.bin\" "
                                                     "Returned Windows error code 0x00000083."});
  EXPECT_EQ(file.truncate(4), File::Err_TRUNCATE);  // opened for reading only
  // Neither the failed seek nor the failed truncate moved the position from 10.
  EXPECT_EQ(file.get_pos(pos), 0);
  EXPECT_EQ(pos, 10);
}

TEST_F(Files, TruncateKeepsOrMovesThePosition) {
  File file;
  ASSERT_EQ(file.open("C:\\Temp\\ten.bin", kWrite), 0);
  ASSERT_EQ(file.seek(8), 0);
  // Shrinking to 5 while positioned at 8 leaves the position at 8, past the new end.
  EXPECT_EQ(file.truncate(5), 0);
  int64_t pos = 0, length = 0;
  file.get_pos(pos);
  file.get_length(length);
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(length, 5);
  // Growing to 12 from position 8 moves the position to 12, the new end.
  EXPECT_EQ(file.truncate(12), 0);
  file.get_pos(pos);
  EXPECT_EQ(pos, 12);
  // Beyond 4 GiB, through both halves.
  const int64_t big = (int64_t(5) << 30) + 3;
  // big is 5 × 2^30 + 3 = 5368709123 bytes, which needs the high 32 bits of the length.
  EXPECT_EQ(file.truncate(big), 0);
  file.get_length(length);
  EXPECT_EQ(length, big);
  nuv::mem::SharedPtr<nuv::sys::FileRef> ref;
  ASSERT_EQ(file.get_fileref(ref), 0);
  // The size reported through the FileRef descriptor matches get_length above 4 GiB as well.
  EXPECT_EQ(ref->get_descriptor().get_size(), static_cast<uint64_t>(big));
}

TEST_F(Files, EveryFailureCode) {
  struct Step {
    const char* what;
    int result;
  };
  std::vector<Step> steps;
  // A File that was never opened fails each query with that query's own code.
  File closed;
  int64_t value = 0;
  UtcTime date;
  steps.push_back({"get_pos on no file", closed.get_pos(value)});
  steps.push_back({"get_length on no file", closed.get_length(value)});
  steps.push_back({"get_creation_date on no file", closed.get_creation_date(date)});
  steps.push_back({"get_modification_date on no file", closed.get_modification_date(date)});

  File reader;
  reader.open("C:\\Temp\\ten.bin", kRead);
  // A valid date is set first, so the two set_ calls below fail only for lack of write access.
  date.set_ticks(130000000000000000LL);
  steps.push_back({"set_creation_date without write access", reader.set_creation_date(date)});
  steps.push_back({"set_modification_date without write access", reader.set_modification_date(date)});
  // A default UtcTime fails with Err_DATE_CONVERSION even on this read-only file, so the date is
  // converted before write access is tried.
  steps.push_back({"a date that is not set", reader.set_modification_date(UtcTime())});
  // Deleting the file under the still-open handle makes get_fileref fail; its log line names the
  // path and flags.
  unlink((drive_c() + "/Temp/ten.bin").c_str());
  nuv::mem::SharedPtr<nuv::sys::FileRef> ref;
  steps.push_back({"get_fileref of a deleted file", reader.get_fileref(ref)});

  File memory;  // reading the process's memory at address 0 fails
  ASSERT_EQ(memory.open("/proc/self/mem", kRead), 0);
  char byte;
  steps.push_back({"read", memory.read(&byte, 1)});

  File full;
  // Opening succeeds, but a write reports a full disk, and the log carries the path, the flags and
  // the system code.
  ASSERT_EQ(full.open("Z:\\dev\\full", kWrite), 0);
  steps.push_back({"write on a full disk", full.write("x", 1)});

  File closing;
  ASSERT_EQ(closing.open("C:\\Temp\\closing.bin", kCreate), 0);
  // With CloseHandle made to fail, close returns Err_CLOSE and the File still counts as open.
  win32test::inject_failure("CloseHandle", ERROR_INVALID_HANDLE);
  steps.push_back({"close", closing.close()});
  EXPECT_TRUE(closing.is_open());  // the handle stays
  const Step expected[] = {
      {"get_pos on no file", File::Err_GET_POS},
      {"get_length on no file", File::Err_GET_LENGTH},
      {"get_creation_date on no file", File::Err_GET_CREATION_DATE},
      {"get_modification_date on no file", File::Err_GET_MODIFICATION_DATE},
      {"set_creation_date without write access", File::Err_SET_CREATION_DATE},
      {"set_modification_date without write access", File::Err_SET_MODIFICATION_DATE},
      {"a date that is not set", File::Err_DATE_CONVERSION},
      {"get_fileref of a deleted file", File::Err_GET_FILEREF},
      {"read", File::Err_READ},
      {"write on a full disk", File::Err_WRITE},
      {"close", File::Err_CLOSE},
  };
  // Results are gathered first and compared afterwards, so one failing step does not hide the
  // others. The size check guards the index loop.
  ASSERT_EQ(steps.size(), std::size(expected));
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].result, expected[i].result) << steps[i].what;
  const auto messages = log.messages();
  // Only the presence of these lines is checked, since other steps log messages too.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "write(): Cannot write file \"Z:\\dev\\full\" with flags 00000011b. Returned Windows error code "
                      "0x00000070."),
            messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "get_fileref(): Error for file \"C:\\Temp\\ten.bin\" with flags 00000001b."),
            messages.end());
}

TEST_F(Files, DatesAreKept) {
  File file;
  ASSERT_EQ(file.open("C:\\Temp\\ten.bin", kWrite), 0);
  UtcTime created, written;
  created.set_ticks(129698495999990000LL);  // 31 December 2011, 23:59:59.999
  written.set_ticks(130000000000000000LL);
  ASSERT_EQ(file.set_creation_date(created), 0);
  ASSERT_EQ(file.set_modification_date(written), 0);
  UtcTime c, w;
  ASSERT_EQ(file.get_creation_date(c), 0);
  ASSERT_EQ(file.get_modification_date(w), 0);
  // The dates read back through the same open File compare equal to the ones that were set.
  EXPECT_EQ(c, created);
  EXPECT_EQ(w, written);
  // Closing and reopening read-only shows that the dates were stored with the file on disk, not
  // kept in the File object.
  file.close();
  nuv::mem::SharedPtr<nuv::sys::FileRef> ref;
  File again;
  again.open("C:\\Temp\\ten.bin", kRead);
  ASSERT_EQ(again.get_fileref(ref), 0);
  EXPECT_EQ(ref->get_descriptor().get_creation_time(), created);
  EXPECT_EQ(ref->get_descriptor().get_last_write_time(), written);
  // The size is still 10, so setting dates left the contents alone.
  EXPECT_EQ(ref->get_descriptor().get_size(), 10u);
}

TEST_F(Files, Existence) {
  fs::create_directories(drive_c() + "/Temp/sub");
  struct Case {
    const char* path;
    int mask;
    bool exists;
  };
  // Mask 3 accepts either kind, while Kind_FILE and Kind_DIR each match only their own kind.
  // Trailing separators, single or doubled, and forward slashes are accepted, and the drive root
  // exists.
  const Case cases[] = {
      {"C:\\Temp\\sub", File::Kind_FILE, false}, {"C:\\Temp\\sub", File::Kind_DIR, true},
      {"C:\\Temp\\sub", 3, true},                 {"C:\\Temp\\sub\\", 2, true},
      {"C:/Temp/sub//", 2, true},                 {"C:\\Temp\\ten.bin", File::Kind_FILE, true},
      {"C:\\Temp\\ten.bin", File::Kind_DIR, false}, {"C:\\Temp\\none", 3, false},
      {"C:\\", 2, true},
  };
  for (const Case& c : cases) EXPECT_EQ(File::exist(c.path, c.mask), c.exists) << c.path << " " << c.mask;
  // Paths made only of separators, or empty, are empty once trailing separators are removed, and
  // then exist throws rather than returning false.
  for (const char* empty : {"\\", "//", ""}) {
    try {
      File::exist(empty, 3);
      ADD_FAILURE() << empty;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "nuv::sys::File::exist(): Empty path (after trailing slash removal).");
    }
  }
  // An invalid UTF-8 path also throws.
  EXPECT_THROW(File::exist("C:\\caf\xC3", 3), std::runtime_error);
}

}  // namespace
