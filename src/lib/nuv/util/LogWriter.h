// Writes the log file. Lines are queued in a ring of 64 preallocated lines
// (at most 63 wait) and written at each flush as
//   index \t thread id \t seconds (3 decimals) \t text \t second text [, value] \n
// The thread identifier is the flushing thread's. At most 1,000,000 lines
// are accepted (counting "Log started"); later ones are dropped. Lines
// queued while no file is open consume line numbers and are discarded.
//
//   if (LogWriter* writer = LogWriter::use_instance()) writer->write_and_flush(text, "", -1);
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "nuv/mem/LockFreeRingFifo.h"
#include "nuv/sys/Mutex.h"
#include "nuv/util/LogLine.h"

namespace nuv::util {

class LogWriter {
 public:
  // The writer, created on first use; null when it cannot be created or has
  // been destroyed at exit.
  static LogWriter* use_instance();
  // Closes and deletes the writer, so that the next use_instance makes a
  // fresh one that numbers lines from 0 and times them from then. For a
  // test program that runs many cases in one process: no other thread may
  // hold the writer or log meanwhile.
  static void discard_instance();

  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Opens (empties) the file at the UTF-8 path and writes "Log started";
  // 0, or -1.
  int open(const char* path);
  void write(const char* text, const char* second_text, int value);
  void write_and_flush(const char* text, const char* second_text, int value);
  void flush();
  int close();
  void set_mirror(FILE* stream);
  void clear_mirror();

 private:
  friend struct LogWriterHolder;
  explicit LogWriter(sys::Mutex& mutex);

  void queue_locked(const char* text, const char* second_text, int value);
  void flush_locked();
  void close_locked();

  sys::Mutex& _mutex;
  double _start_time;
  int _max_nbr_lines = 1000000;
  int _nbr_lines = 0;
  mem::LockFreeRingFifo<LogLine> _ring{64};
  // Written through the wide Win32 file functions, so that a path in any
  // script (and in the platform's own form) opens.
  HANDLE _file = INVALID_HANDLE_VALUE;
  std::string _file_name;
  FILE* _mirror = nullptr;
};

}  // namespace nuv::util
