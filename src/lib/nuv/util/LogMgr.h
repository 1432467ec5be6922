// The process-wide log. Every entry is a level, a message (built with the
// positional formatter), the source ("file, build date"), a function and a
// line. In file mode an entry becomes one tab-separated line of the log file
// written by LogWriter; other modes print to standard output, to the
// debugger, or hand a record to a callback. There is no level filter.
//
//   nuv::util::LogMgr::open_log("Tarvel", "PluginInstaller", "log.txt");
//   nuv::util::log_fmt(2, NUV_LOG_SRC, __LINE__, "open(): Cannot open %1%.", path);
//
// The record is created on first use in file mode with every column shown;
// the mode setters are meant for start-up, before other threads log.
#pragma once

#include <cstdio>

namespace nuv::util {

// What callback mode hands on, and what forward_record accepts.
struct LogRecord {
  const char* name;
  int level;
  const char* message;
  const char* source;
  const char* function;
  int line;
  int no_flush;  // 1 when logged with print_no_flush
};

// Called with kind 1 and a pointer to a LogRecord.
typedef int (*LogCallback)(int kind, void* record);

class LogMgr {
 public:
  enum Level { Level_OOPS = 0, Level_PANIC, Level_ERROR, Level_WARNING, Level_INFO, Level_DEBUG, Level_ASSERT };
  enum Mode { Mode_UNSET = -1, Mode_FILE = 0, Mode_NONE, Mode_PRINTF, Mode_DEBUGGER, Mode_CALLBACK };

  static LogMgr& get_instance();

  static int print(int level, const char* message, const char* source, const char* function, int line);
  static int print_no_flush(int level, const char* message, const char* source, const char* function, int line);
  // Logs, waits one second so that the line reaches the file, and aborts.
  [[noreturn]] static void print_fatal(int level, const char* message, const char* source, const char* function,
                                       int line);

  static void set_mode_file(bool show_level, bool show_source, bool show_function, bool show_line, bool show_name,
                            int param = 0);
  static void set_mode_printf(bool show_level, bool show_source, bool show_function, bool show_line, bool show_name,
                              int param = 0);
  static void set_mode_debugger(bool show_level, bool show_source, bool show_function, bool show_line,
                                bool show_name, int param = 0);
  static void set_mode_none();
  static void set_mode_callback(LogCallback callback, const char* name);

  // Sources then lose as many characters as this file's path has up to the
  // end of `prefix` (unchanged when it is not found there); an empty prefix
  // keeps sources whole again.
  static void set_source_prefix(const char* prefix);
  static void indent(int delta);

  static int forward_record(int kind, void* record);

  // Opens folder1\folder2\file_name in the roaming application-data folder
  // (folders created); the column configuration is accepted and not used.
  static int open_log(const char* folder1, const char* folder2, const char* file_name, bool show_level = true,
                      bool show_source = true, bool show_function = true, bool show_line = true,
                      bool show_name = true, bool show_second = false, int param = 0);

  static const char* get_level_name(int level);

  int get_mode() const { return _mode; }

 private:
  LogMgr() = default;
  static LogMgr& use_record();
  int print_entry(int level, const char* message, const char* source, const char* function, int line,
                  bool no_flush);
  int format_entry(char* buffer, int capacity, const char* name, int level, const char* message,
                   const char* source, const char* function, int line, bool newline) const;
  int write_formatted(const char* name, int level, const char* message, const char* source, const char* function,
                      int line, bool no_flush);
  void set_mode_columns(int mode, bool show_level, bool show_source, bool show_function, bool show_line,
                        bool show_name, int param);

  int _mode = Mode_UNSET;
  bool _show_level = false;
  bool _show_source = false;
  bool _show_function = false;
  bool _show_line = false;
  bool _show_name = false;
  bool _reserved_flag = false;
  int _param = 0;
  char _name[256] = "main";
  int _indent = 0;
  int _source_cut = 0;
  LogCallback _callback = nullptr;
};

}  // namespace nuv::util
