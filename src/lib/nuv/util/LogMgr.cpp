/*
 * Routes each log entry of the one process-wide record to its sink. print and print_no_flush keep
 * the thread's last error and call print_entry, which trims the source. print_entry then hands a
 * LogRecord to the callback or calls write_formatted. write_formatted builds one tab-separated
 * line with format_entry and sends it to LogWriter, standard output or the debugger. open_log
 * picks a path under the roaming application-data folder, or under the temporary folder when that
 * has no name, and opens LogWriter on it. The mode setters change the shared record without a
 * lock.
 */
#include "nuv/util/LogMgr.h"
#include "nuv/util/LogPathShown.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nuv/sys/ThreadMgr.h"
#include "nuv/txt/out/PrintNa.h"
#include "nuv/util/LogWriter.h"
#include "nuv/util/log_text.h"

namespace nuv::util {

namespace {

constexpr int kLineSize = 1024;

// Indexed by Level, so the order must stay that of Level_OOPS to Level_ASSERT.
const char* const kLevelNames[] = {"OOPS", "PANIC", "ERROR", "WARNING", "INFO", "DEBUG", "ASSERT"};

const char* or_empty(const char* text) { return text ? text : ""; }

// The API's WCHAR is a 16-bit UTF-16 unit on Windows, the same bits as char16_t.
static_assert(sizeof(WCHAR) == sizeof(char16_t));
LPWSTR api_text(char16_t* text) { return reinterpret_cast<LPWSTR>(text); }

}  // namespace

// A function-local static is initialised once, even when threads make their first call at the same
// moment. The record is never deleted, so a log call from a static object's destructor at exit
// still finds it.
LogMgr& LogMgr::use_record() {
  static LogMgr* record = [] {
    auto* created = new LogMgr;
    // File mode with every column shown, parameter 0 and the name "main".
    created->set_mode_columns(Mode_FILE, true, true, true, true, true, 0);
    return created;
  }();
  return *record;
}

LogMgr& LogMgr::get_instance() { return use_record(); }

const char* LogMgr::get_level_name(int level) {
  // Any level outside 0..Level_ASSERT is shown as "OOPS"; for example, level 9 prints the same
  // name as Level_OOPS.
  return level >= 0 && level <= Level_ASSERT ? kLevelNames[level] : kLevelNames[0];
}

// Builds indent spaces first, then each shown column followed by a tab, and answers the length
// PrintNa wrote. The message column is always present.
int LogMgr::format_entry(char* buffer, int capacity, const char* name, int level, const char* message,
                         const char* source, const char* function, int line, bool newline) const {
  buffer[0] = '\0';
  txt::out::PrintNa out(buffer, capacity);
  out.print("");
  for (int i = 0; i < _indent; ++i) out.print_cont(" ");
  if (_show_name) out.print_cont("%1%\t").arg(or_empty(name));
  if (_show_level) out.print_cont("%1%\t").arg(get_level_name(level));
  out.print_cont("%1%\t").arg(or_empty(message));
  if (_show_source) out.print_cont("%1%\t").arg(or_empty(source));
  if (_show_function) out.print_cont("%1%\t").arg(or_empty(function));
  if (_show_line) out.print_cont("%1%\t").arg(line);
  if (newline) out.print_cont("\n");
  return out.get_length();
}

int LogMgr::write_formatted(const char* name, int level, const char* message, const char* source,
                            const char* function, int line, bool no_flush) {
  char text[kLineSize];
  switch (_mode) {
    case Mode_FILE: {
      // No newline here: LogWriter's flush ends each line itself.
      format_entry(text, kLineSize - 1, name, level, message, source, function, line, false);
      // A null writer (not creatable, or already destroyed at exit) drops the line and still
      // answers 0.
      if (LogWriter* writer = LogWriter::use_instance()) {
        if (no_flush)
          writer->write(text, "", -1);
        else
          writer->write_and_flush(text, "", -1);
      }
      return 0;
    }
    case Mode_PRINTF:
      format_entry(text, kLineSize - 1, name, level, message, source, function, line, true);
      return std::printf("%s", text);
    case Mode_DEBUGGER:
      format_entry(text, kLineSize - 1, name, level, message, source, function, line, true);
      OutputDebugStringA(text);
      return 0;
    // Mode_NONE answers 1 and Mode_UNSET answers -1, and neither writes anything. Callback mode
    // never reaches this switch from print_entry or forward_record.
    default:
      return _mode;
  }
}

int LogMgr::print_entry(int level, const char* message, const char* source, const char* function, int line,
                        bool no_flush) {
  const char* cut_source = or_empty(source);
  // The cut is clamped to the source's length, so a source shorter than the cut becomes "" instead
  // of pointing past its end. For example, a cut of 10 on "abc" leaves the terminator.
  if (_source_cut > 0) cut_source += std::min<size_t>(std::strlen(cut_source), size_t(_source_cut));
  if (_mode == Mode_CALLBACK) {
    // The record points at the caller's strings and is valid only during the callback.
    LogRecord record{_name, level, or_empty(message), cut_source, or_empty(function), line, no_flush ? 1 : 0};
    // A callback mode without a callback drops entries and answers 0.
    return _callback ? _callback(1, &record) : 0;
  }
  return write_formatted(_name, level, message, cut_source, function, line, no_flush);
}

// Logging leaves the thread's last system error as it found it: a failure
// is logged where it happens, and the caller reads why afterwards.
int LogMgr::print(int level, const char* message, const char* source, const char* function, int line) {
  const DWORD error = GetLastError();
  // Goes through use_record, so logging before any setup still lands in file mode.
  const int result = use_record().print_entry(level, message, source, function, line, false);
  SetLastError(error);
  return result;
}

int LogMgr::print_no_flush(int level, const char* message, const char* source, const char* function, int line) {
  const DWORD error = GetLastError();
  const int result = use_record().print_entry(level, message, source, function, line, true);
  SetLastError(error);
  return result;
}

void LogMgr::print_fatal(int level, const char* message, const char* source, const char* function, int line) {
  print(level, message, source, function, line);
  sys::ThreadMgr::sleep(1.0);
  std::abort();
}

void LogMgr::set_mode_columns(int mode, bool show_level, bool show_source, bool show_function, bool show_line,
                              bool show_name, int param) {
  _mode = mode;
  _show_level = show_level;
  _show_source = show_source;
  _show_function = show_function;
  _show_line = show_line;
  _show_name = show_name;
  _param = param;
  // Every mode change resets the name to "main", so a name given by set_mode_callback does not
  // survive a later mode setter.
  copy_bounded(_name, "main", int(sizeof(_name)));
}

void LogMgr::set_mode_file(bool show_level, bool show_source, bool show_function, bool show_line, bool show_name,
                           int param) {
  LogMgr& log = use_record();
  // Nothing changes when the mode is already FILE. Because the record starts in file mode,
  // set_mode_file(false, ...) at start-up keeps every column shown.
  if (log._mode != Mode_FILE)
    log.set_mode_columns(Mode_FILE, show_level, show_source, show_function, show_line, show_name, param);
}

void LogMgr::set_mode_printf(bool show_level, bool show_source, bool show_function, bool show_line, bool show_name,
                             int param) {
  LogMgr& log = use_record();
  if (log._mode != Mode_PRINTF)
    log.set_mode_columns(Mode_PRINTF, show_level, show_source, show_function, show_line, show_name, param);
}

void LogMgr::set_mode_debugger(bool show_level, bool show_source, bool show_function, bool show_line,
                               bool show_name, int param) {
  LogMgr& log = use_record();
  if (log._mode != Mode_DEBUGGER)
    log.set_mode_columns(Mode_DEBUGGER, show_level, show_source, show_function, show_line, show_name, param);
}

void LogMgr::set_mode_none() {
  LogMgr& log = use_record();
  // The column settings are left as they were.
  log._mode = Mode_NONE;
  copy_bounded(log._name, "main", int(sizeof(log._name)));
}

void LogMgr::set_mode_callback(LogCallback callback, const char* name) {
  LogMgr& log = use_record();
  log._mode = Mode_CALLBACK;
  // The name is cut to fit the 256-byte field.
  copy_bounded(log._name, or_empty(name), int(sizeof(log._name)));
  log._callback = callback;
}

void LogMgr::set_source_prefix(const char* prefix) {
  if (!prefix || !*prefix) {
    use_record()._source_cut = 0;
    return;
  }
  const char* own_source = __FILE__;
  if (const char* found = std::strstr(own_source, prefix))
    use_record()._source_cut = int(found - own_source + std::strlen(prefix));
}

// A negative total makes format_entry's indent loop run zero times.
void LogMgr::indent(int delta) { use_record()._indent += delta; }

// Writes a LogRecord that came from a LogCallback through this record's own sink. The name comes
// from the record, and the source is not cut again. The answer is -1 for a wrong kind or a null
// pointer, and -2 for an unknown mode.
int LogMgr::forward_record(int kind, void* raw) {
  if (kind != 1 || !raw) return -1;
  const auto& record = *static_cast<const LogRecord*>(raw);
  LogMgr& log = use_record();
  switch (log._mode) {
    case Mode_FILE:
    case Mode_PRINTF:
    case Mode_DEBUGGER:
      log.write_formatted(record.name, record.level, record.message, record.source, record.function, record.line,
                          record.no_flush != 0);
      return 0;
    case Mode_NONE:
    case Mode_UNSET:
      return 0;
    case Mode_CALLBACK:
      // The record is passed on as received.
      return log._callback ? log._callback(1, raw) : 0;
    default:
      return -2;
  }
}

}  // namespace nuv::util

namespace nuv::util {

namespace {

// Null: the path is printed as given.
LogPathShown g_path_shown = nullptr;

int open_named(const char* path_utf8) {
  // Only the printed form goes through g_path_shown; the writer opens the original UTF-8 path.
  std::printf("opening log %s\n", g_path_shown ? g_path_shown(path_utf8).c_str() : path_utf8);
  LogWriter* writer = LogWriter::use_instance();
  return writer ? writer->open(path_utf8) : -1;
}

// Without the roaming folder (a home the system cannot name) the log goes
// into the temporary folder, where its user finds it by the name printed:
// a file of this run's own, made new, so that nothing put there beforehand
// by another user is written through.
int open_in_temporary_folder(const char* folder1, const char* folder2, const char* file_name) {
  char16_t folder[MAX_PATH + 1] = {};
  // GetTempPathW answers the needed size when the buffer is too small, so a length above MAX_PATH
  // means the path did not fit.
  const DWORD length = GetTempPathW(MAX_PATH + 1, api_text(folder));
  if (length == 0 || length > MAX_PATH) return -1;
  // Each UTF-16 unit becomes at most three UTF-8 bytes, so four bytes per unit always fit.
  char folder_utf8[4 * (MAX_PATH + 1)];
  if (WideCharToMultiByte(CP_UTF8, 0, api_text(folder), -1, folder_utf8, int(sizeof folder_utf8), nullptr, nullptr) <= 0)
    return -1;
  std::string base = folder_utf8;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  // For example "...\Temp\Tarvel-PluginInstaller-1234". Attempt 0 adds "-log.txt", and attempt 2
  // adds "-2-log.txt".
  base += std::string(or_empty(folder1)) + "-" + or_empty(folder2) + "-" + std::to_string(GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = base + (attempt ? "-" + std::to_string(attempt) : std::string()) + "-" + or_empty(file_name);
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (size <= 0) return -1;
    std::u16string wide(size_t(size), u'\0');
    if (MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, api_text(wide.data()), size) <= 0) return -1;
    // CREATE_NEW fails on any existing name. The handle is closed at once, and LogWriter::open
    // then reopens the file it made, with CREATE_ALWAYS.
    HANDLE file = CreateFileW(api_text(wide.data()), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A taken name moves on to the next suffix; any other error gives up.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return -1;
    }
    CloseHandle(file);
    return open_named(path.c_str());
  }
  return -1;
}

}  // namespace

void set_log_path_shown(LogPathShown shown) { g_path_shown = shown; }

int LogMgr::open_log(const char* folder1, const char* folder2, const char* file_name, bool, bool, bool, bool, bool,
                     bool, int) {
  constexpr int kPathSize = 1285;
  char16_t path[kPathSize];
  path[0] = 0;
  // Created when missing, as the log's own folders below it are.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                              api_text(path))))
    path[0] = 0;
  // No roaming folder, or a failed lookup, falls back to the temporary folder.
  if (path[0] == 0) return open_in_temporary_folder(folder1, folder2, file_name);

  // A name that does not fit its buffer converts to nothing.
  char16_t name1[512];
  char16_t name2[256];
  if (MultiByteToWideChar(CP_UTF8, 0, or_empty(folder1), -1, api_text(name1), 512) <= 0) name1[0] = 0;
  if (MultiByteToWideChar(CP_UTF8, 0, or_empty(folder2), -1, api_text(name2), 256) <= 0) name2[0] = 0;

  // An empty name1 still leaves a trailing "\", and creating that existing folder just fails.
  append_bounded(path, u"\\", kPathSize);
  append_bounded(path, name1, kPathSize);
  // Failures are ignored here; a folder that cannot be made shows up as -1 from LogWriter::open.
  CreateDirectoryW(api_text(path), nullptr);  // an existing folder is fine
  append_bounded(path, u"\\", kPathSize);
  append_bounded(path, name2, kPathSize);
  CreateDirectoryW(api_text(path), nullptr);

  char path_utf8[kPathSize];
  if (WideCharToMultiByte(CP_UTF8, 0, api_text(path), -1, path_utf8, kPathSize, nullptr, nullptr) <= 0) path_utf8[0] = '\0';
  // A folder path too long for the buffer converts to nothing, which would
  // put the log at a drive's root; a cut file name would put it elsewhere.
  if (path_utf8[0] == '\0' || std::strlen(path_utf8) + 1 + std::strlen(or_empty(file_name)) >= size_t(kPathSize))
    return -1;
  // The length check above guarantees these appends are not cut.
  append_bounded(path_utf8, "\\", kPathSize);
  append_bounded(path_utf8, or_empty(file_name), kPathSize);
  return open_named(path_utf8);
}

}  // namespace nuv::util
