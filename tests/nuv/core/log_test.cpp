/*
 * Tests the process-wide log. LogMgr formats each entry and sends it, by mode, to a file through
 * the LogWriter singleton, to stdout, to the debugger sink or to a callback; log_text's string
 * helpers are tested too. File cases read the written file back and split it into lines and
 * tab-separated fields, then check line numbers, thread ids, times, level names and flushing. The
 * LogState fixture resets the writer, clock hold, debug sink, source prefix and mode before and
 * after each case. win32test hooks hold and advance the clock, capture debugger output and count
 * file steps.
 */
#include <gtest/gtest.h>
#include <win32_testing.h>
#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "file_internal.h"
#include "nuv/util/LogMgr.h"
#include "nuv/util/LogWriter.h"
#include "nuv/util/log_text.h"

using nuv::util::LogMgr;
using nuv::util::LogRecord;
using nuv::util::LogWriter;

namespace {

std::string log_path() { return win32test::world_folder() + "/log.txt"; }

// Reads through the platform, which takes Windows and host paths alike.
std::string read_file(const std::string& path) {
  // The UTF-8 path is converted to UTF-16 for CreateFileW; a path of 1024 or more wide characters
  // fails the conversion check.
  WCHAR wide[1024];
  EXPECT_GT(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide, 1024), 0);
  // Sharing write access lets the file be read while the writer still holds it open, as the
  // unflushed-lines case needs.
  HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
  std::string text;
  char chunk[65536];
  DWORD got = 0;
  // Reads 64 KiB at a time until ReadFile reports zero bytes; after a failed open the expectation
  // fails and the text comes back empty.
  while (file != INVALID_HANDLE_VALUE && ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
    text.append(chunk, got);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return text;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::string text = read_file(path);
  std::vector<std::string> lines;
  size_t start = 0;
  // Each line is the text before a '\n'; a trailing fragment without one is dropped here and
  // flagged by the check below.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the file does not end with a newline";
  return lines;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  // Every tab splits, so n tabs give n + 1 fields, and a trailing tab gives an empty last field.
  for (size_t end; (end = line.find('\t', start)) != std::string::npos; start = end + 1)
    out.push_back(line.substr(start, end - start));
  out.push_back(line.substr(start));
  return out;
}

// Opens log_path in the shared writer; open returns 0 on success.
LogWriter& open_log_file() {
  LogWriter* writer = LogWriter::use_instance();
  EXPECT_NE(writer, nullptr);
  EXPECT_EQ(writer->open(log_path().c_str()), 0);
  return *writer;
}

// The caller's Windows thread id, as it appears in the second column.
std::string me() { return std::to_string(GetCurrentThreadId()); }

// Times are seconds with exactly three decimals.
const std::regex kSeconds("[0-9]+\\.[0-9]{3}");

// The log is process-wide and one process runs every case: each case starts
// with a fresh writer (lines numbered from 0, times from its start, no file
// open) and the log manager in file mode with every column, as a program
// finds them, whatever an earlier case (or a LogCapture's end) left.
class LogState : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

 private:
  static void reset() {
    win32test::hold_clock(false);
    win32test::set_debug_sink(nullptr);
    LogWriter::discard_instance();
    LogMgr::set_source_prefix("");
    LogMgr::set_mode_none();  // so that file mode takes the columns again
    LogMgr::set_mode_file(true, true, true, true, true);
  }
};

class LogFile : public LogState {};
class LogModes : public LogState {};
class LogFatalDeathTest : public LogState {};

}  // namespace

TEST_F(LogFile, FourThreadsWriteCompleteTabSeparatedLines) {
  LogWriter& writer = open_log_file();
  constexpr int kPerThread = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int n = 0; n < kPerThread; ++n) {
        std::string message = "thread " + std::to_string(GetCurrentThreadId()) + " entry " + std::to_string(n);
        // Levels cycle through 0..7 so every level name appears; source and line come straight
        // from the print call.
        EXPECT_EQ(LogMgr::print(n % 8, message.c_str(), "win32\\Worker.cpp, Apr 13 2012", "", n), 0);
      }
    });
  }
  for (auto& t : threads) t.join();
  writer.close();

  auto lines = read_lines(log_path());
  // The writer's own "Log started" line comes first, followed by all 1000 entries.
  ASSERT_EQ(lines.size(), 1u + 4 * kPerThread);
  auto first = fields(lines[0]);
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], "0");
  EXPECT_EQ(first[1], me());
  EXPECT_TRUE(std::regex_match(first[2], kSeconds));
  EXPECT_EQ(first[3], "Log started");
  EXPECT_EQ(first[4], "");

  std::map<std::string, int> next_entry;  // per thread
  double last_time = 0;
  const char* names[] = {"OOPS", "PANIC", "ERROR", "WARNING", "INFO", "DEBUG", "ASSERT", "OOPS"};
  for (size_t i = 1; i < lines.size(); ++i) {
    // Each column ends in a tab, and the writer adds a tab and the (empty)
    // second text behind the entry: two tabs end the line.
    auto f = fields(lines[i]);
    ASSERT_EQ(f.size(), 11u) << lines[i];
    // Numbers follow file order across all threads: the i-th line carries number i.
    EXPECT_EQ(f[0], std::to_string(i));
    ASSERT_TRUE(std::regex_match(f[2], kSeconds)) << f[2];
    // Times never go backwards in file order.
    EXPECT_GE(std::stod(f[2]), last_time);
    last_time = std::stod(f[2]);
    EXPECT_EQ(f[3], "main");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(f[5], m, std::regex("thread ([0-9]+) entry ([0-9]+)"))) << f[5];
    EXPECT_EQ(f[1], m[1].str()) << "the line carries the logging thread";
    int n = std::stoi(m[2].str());
    // Each thread's entries keep their logged order, even though the threads interleave.
    EXPECT_EQ(n, next_entry[m[1].str()]++);
    // Level n maps to names[n]; level 7 prints as OOPS.
    EXPECT_EQ(f[4], names[n % 8]);
    EXPECT_EQ(f[6], "win32\\Worker.cpp, Apr 13 2012");
    EXPECT_EQ(f[7], "");
    EXPECT_EQ(f[8], std::to_string(n));
    EXPECT_EQ(f[9], "");
    EXPECT_EQ(f[10], "");
  }
  EXPECT_EQ(next_entry.size(), 4u);
}

TEST_F(LogFile, LineOfIndexTwoAtOneAndAHalfSeconds) {
  // Only the test moves the clock, so the time holds on any machine.
  win32test::hold_clock(true);
  LogWriter& writer = open_log_file();
  LogMgr::print(4, "first", "S", "", 1);
  // With the clock held, only this advance moves the writer's time, so the third line reads 1.500.
  win32test::advance_clock_ms(1500);
  LogMgr::print(2, "M", "S", "", 12);
  writer.close();
  win32test::hold_clock(false);

  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 3u);
  auto f = fields(lines[2]);
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(lines[2], "2\t" + me() + "\t" + f[2] + "\tmain\tERROR\tM\tS\t\t12\t\t");
  EXPECT_TRUE(std::regex_match(f[2], kSeconds));
  EXPECT_DOUBLE_EQ(std::stod(f[2]), 1.5);
}

TEST_F(LogFile, LongMessagesAreCutToTheLineBuffer) {
  LogWriter& writer = open_log_file();
  std::string message(2000, 'x');
  LogMgr::print(2, message.c_str(), "S", "", 12);
  writer.close();
  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 2u);
  // The columns from the thread name on are cut to 1023 characters, and the line then ends in a
  // single tab.
  std::string text = ("main\tERROR\t" + message).substr(0, 1023);
  EXPECT_EQ(lines[1], "1\t" + me() + "\t" + fields(lines[1])[2] + "\t" + text + "\t");
}

TEST_F(LogFile, LinesWithoutFlushWaitInTheRing) {
  LogWriter& writer = open_log_file();
  // 63 prints stay unflushed; the 64th writes out the first 63 and is itself queued, so 37 lines
  // wait for flush().
  for (int i = 0; i < 100; ++i) {
    LogMgr::print_no_flush(5, "queued", "S", "", i);
    if (i == 62) {
      EXPECT_EQ(read_lines(log_path()).size(), 1u);  // 63 queued, none written
    }
    if (i == 63) {
      EXPECT_EQ(read_lines(log_path()).size(), 64u);  // the 64th flushed the first 63
    }
  }
  EXPECT_EQ(read_lines(log_path()).size(), 64u);
  writer.flush();
  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(fields(lines[100])[0], "100");
}

// The stand-in's steps of file work, counted while a test build's hooks
// would watch them (as the kill tests' installer does).
class StepCount {
 public:
  // Installs hooks that count every step, and keeps the previous hooks pointer for the destructor
  // to restore; copying is deleted so the restore happens only once.
  StepCount() : _before(win32::g_step_hooks) {
    // The count is a function static shared by all instances, and each construction resets it.
    count() = 0;
    win32::g_step_hooks = &kHooks;
  }
  ~StepCount() { win32::g_step_hooks = _before; }
  StepCount(const StepCount&) = delete;
  StepCount& operator=(const StepCount&) = delete;
  long steps() const { return count(); }

 private:
  static long& count() {
    static long steps = 0;
    return steps;
  }
  static bool watched() { return true; }
  static void step(win32::StepKind) { ++count(); }
  static void named() {}
  static bool no() { return false; }
  // The hooks report being watched, count every step kind alike, ignore names and answer false to
  // the last two queries.
  static constexpr win32::StepHooks kHooks{watched, step, named, no, no};
  const win32::StepHooks* _before;
};

// However many lines a run logs, its file work takes the same steps: the
// log's lines are appends, which are no steps; a write of another file is.
TEST_F(LogFile, LinesAreNoStepsOfTheFileWork) {
  const StepCount watch;
  LogWriter& writer = open_log_file();
  for (int i = 0; i < 5; ++i) LogMgr::print(4, "line", "S", "", i);
  writer.flush();
  writer.close();
  EXPECT_EQ(read_lines(log_path()).size(), 6u);
  // Six log lines were written and flushed, yet no step was counted.
  EXPECT_EQ(watch.steps(), 0);

  const std::string other = win32test::world_folder() + "/other.txt";
  WCHAR wide[1024];
  ASSERT_GT(MultiByteToWideChar(CP_UTF8, 0, other.c_str(), -1, wide, 1024), 0);
  HANDLE file = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file, "data\n", 5, &done, nullptr));
  CloseHandle(file);
  // Creating, writing and closing another file count together as one step.
  EXPECT_EQ(watch.steps(), 1);
}

TEST_F(LogFile, AtMostAMillionLines) {
  LogWriter* writer = LogWriter::use_instance();
  ASSERT_NE(writer, nullptr);
  // Lines before a file is open take their numbers and are discarded.
  for (int i = 0; i < 999995; ++i) writer->write("before", "", -1);
  // Numbers 0..999994 were used before the open, so the start line takes 999995.
  ASSERT_EQ(writer->open(log_path().c_str()), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(LogMgr::print(4, "after", "S", "", i), 0);
  writer->close();
  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(fields(lines[0])[0], "999995");
  EXPECT_EQ(fields(lines[0])[3], "Log started");
  // Numbers end at 999999: only prints 0..3 are written, and the later prints still return 0.
  EXPECT_EQ(fields(lines[4])[0], "999999");
  EXPECT_EQ(fields(lines[4])[8], "3");
}

TEST_F(LogFile, ReopeningStartsAFreshFileAndKeepsCounting) {
  LogWriter& writer = open_log_file();
  LogMgr::print(4, "one", "S", "", 1);
  // Reopening starts a fresh file whose start line takes the next number, 2, because 0 and 1 went
  // to the first file.
  ASSERT_EQ(writer.open(log_path().c_str()), 0);
  LogMgr::print(4, "two", "S", "", 2);
  writer.close();
  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(fields(lines[0])[0], "2");
  EXPECT_EQ(fields(lines[0])[3], "Log started");
  EXPECT_EQ(fields(lines[1])[5], "two");

  // Opening in a missing folder returns -1, and printing afterwards still returns 0.
  EXPECT_EQ(writer.open((win32test::world_folder() + "/missing/log.txt").c_str()), -1);
  EXPECT_EQ(LogMgr::print(4, "nowhere", "S", "", 3), 0);
}

TEST_F(LogFile, OpenedInTheRoamingApplicationDataFolder) {
  WCHAR appdata[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appdata), S_OK);
  char appdata_utf8[4 * MAX_PATH];
  ASSERT_GT(WideCharToMultiByte(CP_UTF8, 0, appdata, -1, appdata_utf8, sizeof appdata_utf8, nullptr, nullptr), 0);
  // The first folder name holds a non-ASCII character given as UTF-8, and the path uses
  // backslashes below the roaming application data folder.
  std::string path = std::string(appdata_utf8) + "\\Tarv\xC3\xA9l\\PluginInstaller\\log.txt";

  for (const char* text : {"first", "second"}) {  // the second run finds its folders made
    testing::internal::CaptureStdout();
    EXPECT_EQ(LogMgr::open_log("Tarv\xC3\xA9l", "PluginInstaller", "log.txt"), 0);
    // open_log prints the full path it opens to stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "opening log " + path + "\n");
    LogMgr::print(4, text, "S", "", 1);
    LogWriter::use_instance()->close();
    auto lines = read_lines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(fields(lines[0])[3], "Log started");
    EXPECT_EQ(fields(lines[1])[5], text);
  }
}

TEST_F(LogModes, PrintedEntriesEndWithANewline) {
  LogMgr::set_mode_printf(true, true, true, true, true);
  LogMgr::set_mode_printf(true, false, false, false, false);  // already printing: unchanged
  testing::internal::CaptureStdout();
  // Each column is followed by a tab and the entry ends in a newline; print returns the number of
  // characters written.
  int written = LogMgr::print(2, "M", "S", "", 12);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "main\tERROR\tM\tS\t\t12\t\n");
  EXPECT_EQ(written, int(out.size()));

  std::vector<std::string> seen;
  win32test::set_debug_sink([&](const std::string& text) { seen.push_back(text); });
  // With these flags the debugger text holds only the level and the message.
  LogMgr::set_mode_debugger(true, false, false, false, false);
  struct Case {
    int level;
    const char* text;
  } cases[] = {{-1, "OOPS\tM\t\n"},  {0, "OOPS\tM\t\n"},  {1, "PANIC\tM\t\n"},
               {2, "ERROR\tM\t\n"},  {3, "WARNING\tM\t\n"}, {4, "INFO\tM\t\n"},
               {5, "DEBUG\tM\t\n"},  {6, "ASSERT\tM\t\n"}, {9, "OOPS\tM\t\n"}};
  // Levels outside 1..6 print as OOPS, as level 0 does.
  for (const auto& c : cases) {
    EXPECT_EQ(LogMgr::print(c.level, "M", "S", "", 12), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.text);
  }
  win32test::set_debug_sink(nullptr);

  LogMgr::set_mode_none();
  // With no mode set, print returns Mode_NONE.
  EXPECT_EQ(LogMgr::print(2, "M", "S", "", 12), LogMgr::Mode_NONE);
}

namespace {
std::vector<std::string> g_records;
int g_callback_result = 0;
// Flattens each record into one '|'-joined string, kind first, and returns g_callback_result so a
// test can see that value passed back through print.
int record_callback(int kind, void* raw) {
  const auto& r = *static_cast<const LogRecord*>(raw);
  g_records.push_back(std::to_string(kind) + "|" + r.name + "|" + std::to_string(r.level) + "|" + r.message + "|" +
                      r.source + "|" + r.function + "|" + std::to_string(r.line) + "|" + std::to_string(r.no_flush));
  return g_callback_result;
}
}  // namespace

TEST_F(LogModes, CallbackRecordsAndForwarding) {
  g_records.clear();
  LogMgr::set_mode_callback(record_callback, "plugin");
  g_callback_result = 17;
  EXPECT_EQ(LogMgr::print(3, "M", "S", "f", 12), 17);
  EXPECT_EQ(LogMgr::print_no_flush(4, "N", "S", "", 13), 17);
  // print passes kind 1 with no_flush 0, print_no_flush sets no_flush 1, and both return the
  // callback's result.
  EXPECT_EQ(g_records, (std::vector<std::string>{"1|plugin|3|M|S|f|12|0", "1|plugin|4|N|S||13|1"}));

  // Sources lose the part of the log manager's own path up to the prefix.
  std::string own = __FILE__;
  // root is the checkout path in front of the tests folder, taken from this file's own path.
  std::string root = own.substr(0, own.rfind("tests/nuv/core/"));
  LogMgr::set_source_prefix("src/lib/");
  std::string source = root + "src/lib/nuv/sys/win32/Mutex.cpp, Apr 13 2012";
  LogMgr::print(2, "M", source.c_str(), "", 1);
  // With the prefix src/lib/, everything up to and including it is removed; with an empty prefix
  // the source stays whole.
  EXPECT_EQ(g_records.back(), "1|plugin|2|M|nuv/sys/win32/Mutex.cpp, Apr 13 2012||1|0");
  LogMgr::set_source_prefix("");
  LogMgr::print(2, "M", source.c_str(), "", 1);
  EXPECT_EQ(g_records.back(), "1|plugin|2|M|" + source + "||1|0");

  LogRecord record{"other", 2, "forwarded", "T", "", 7, 0};
  // forward_record accepts kind 1 only and returns -1 for kind 2; a forwarded record keeps its own
  // name.
  EXPECT_EQ(LogMgr::forward_record(2, &record), -1);
  EXPECT_EQ(LogMgr::forward_record(1, &record), 17);
  EXPECT_EQ(g_records.back(), "1|other|2|forwarded|T||7|0");

  LogMgr::set_mode_file(true, true, true, true, true);
  LogWriter& writer = open_log_file();
  // In file mode the forwarded record is written with its name in the thread-name column, and the
  // call returns 0.
  EXPECT_EQ(LogMgr::forward_record(1, &record), 0);
  writer.close();
  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 2u);
  auto f = fields(lines[1]);
  EXPECT_EQ(std::vector<std::string>(f.begin() + 3, f.end()),
            (std::vector<std::string>{"other", "ERROR", "forwarded", "T", "", "7", "", ""}));
}

TEST_F(LogFatalDeathTest, FatalEntriesReachTheLogBeforeTheAbort) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_DEATH(
      {
        LogMgr::set_mode_debugger(true, false, false, false, false);
        LogMgr::print_fatal(1, "out of options", "S", "", 3);
      },
      "PANIC\tout of options\t\n");
  // The dying child opens the log, and the parent then finds the ERROR line in the file, so
  // print_fatal wrote it before aborting.
  EXPECT_DEATH(
      {
        open_log_file();
        LogMgr::print_fatal(2, "the end", "S", "", 4);
      },
      "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // a pause before each abort
  auto lines = read_lines(log_path());
  ASSERT_EQ(lines.size(), 2u);
  auto f = fields(lines[1]);
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[4], "ERROR");
  EXPECT_EQ(f[5], "the end");
}

TEST(LogText, ExcerptsDumpsAndBoundedCopies) {
  using namespace nuv::util;
  struct Case {
    std::vector<unsigned char> bytes;
    int size;
    const char* excerpt;
    const char* dump;
  } cases[] = {
      {{'a', 'b', 0x01, 'c', 'd', 'e', 'f'}, 6, "ab...", "..."},
      {{'a', 'b', 0x01}, 6, "ab~", "..."},
      {{0x0A, 0xFF}, 16, "~~", "0A FF "},
      {{0x41, 0x42, 0x43}, 3, "..", ""},
      {{}, 4, "", ""},
  };
  for (const auto& c : cases) {
    char out[32];
    // Filling with '#' first means a match also proves a terminator was written within size.
    std::memset(out, '#', sizeof out);
    make_printable_excerpt(out, c.size, c.bytes.data(), int(c.bytes.size()));
    EXPECT_STREQ(out, c.excerpt);
    std::memset(out, '#', sizeof out);
    make_hex_dump(out, c.size, c.bytes.data(), int(c.bytes.size()));
    EXPECT_STREQ(out, c.dump);
  }

  std::string url = "file://a/b";
  double_slashes(url);
  // Every '/' is doubled.
  EXPECT_EQ(url, "file:////a//b");

  char narrow[8];
  copy_bounded(narrow, "abcdefghij", 8);
  // A size of 8 keeps 7 characters and the terminator.
  EXPECT_STREQ(narrow, "abcdefg");
  copy_bounded(narrow, "ab", 8);
  append_bounded(narrow, "cdefghij", 8);
  // Appending stops at the same limit as copying.
  EXPECT_STREQ(narrow, "abcdefg");
  char16_t wide[4];
  copy_bounded(wide, u"xy", 4);
  append_bounded(wide, u"zzz", 4);
  // The char16_t forms keep the same limit: 4 units hold "xyz" and the terminator.
  EXPECT_EQ(std::u16string(wide), u"xyz");
}
