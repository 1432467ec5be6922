#include "nuv/util/LogWriter.h"

#include <windows.h>

#include "nuv/sys/CritSec.h"
#include "nuv/sys/ThreadMgr.h"
#include "nuv/sys/TimerReliable.h"

namespace nuv::util {

// The writer's mutex and owning pointer. The holder is never freed, so that
// a line logged by another static object's destructor after the writer is
// gone finds a valid mutex and no writer (and is dropped).
struct LogWriterHolder {
  sys::Mutex mutex;
  LogWriter* writer = nullptr;
  bool destroyed = false;

  static LogWriterHolder& use() {
    static LogWriterHolder* holder = new LogWriterHolder;
    return *holder;
  }
};

namespace {

// Destroys the writer with the static objects at exit (flushing and closing
// the file), before its mutex, which outlives it.
class LogWriterOwner {
 public:
  explicit LogWriterOwner(LogWriterHolder& holder) : _holder(holder) {}
  ~LogWriterOwner() {
    LogWriter* writer;
    {
      sys::CritSec lock(_holder.mutex);
      writer = _holder.writer;
      _holder.writer = nullptr;
      _holder.destroyed = true;
    }
    delete writer;
  }

 private:
  LogWriterHolder& _holder;
};

}  // namespace

LogWriter* LogWriter::use_instance() {
  LogWriterHolder& holder = LogWriterHolder::use();
  sys::CritSec lock(holder.mutex);
  if (!holder.writer && !holder.destroyed) {
    try {
      holder.writer = new LogWriter(holder.mutex);
    } catch (...) {
      holder.writer = nullptr;
    }
    // Made at the end of the first writer's construction, as a singleton's
    // owner is (util/SingletonBase.h): the writer goes before the process
    // clock its constructor made, so no line is ever timed by a clock that
    // has gone.
    if (holder.writer) {
      static LogWriterOwner owner(holder);
    }
  }
  return holder.writer;
}

void LogWriter::discard_instance() {
  LogWriterHolder& holder = LogWriterHolder::use();
  LogWriter* writer;
  {
    sys::CritSec lock(holder.mutex);
    writer = holder.writer;
    holder.writer = nullptr;
  }
  // Outside the lock: the destructor takes the same mutex to close the file.
  delete writer;
}

LogWriter::LogWriter(sys::Mutex& mutex)
    : _mutex(mutex), _start_time(sys::TimerReliable::use_instance().get()) {}

LogWriter::~LogWriter() {
  sys::CritSec lock(_mutex);
  close_locked();
}

int LogWriter::open(const char* path) {
  sys::CritSec lock(_mutex);
  try {
    close_locked();
    if (!path) return -1;
    int length = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    if (length <= 0) return -1;
    std::basic_string<WCHAR> wide_path(static_cast<size_t>(length), 0);
    if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide_path.data(), length) <= 0) return -1;
    // To append only: lines are only ever added at its end, and the stand-in
    // does not number appends among the steps of file work a test build
    // watches, so the log's lines never shift them.
    HANDLE file = CreateFileW(wide_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    _file = file;
    _file_name = path;
    queue_locked("Log started", "", -1);
    flush_locked();
    return 0;
  } catch (...) {
    return -1;
  }
}

void LogWriter::write(const char* text, const char* second_text, int value) {
  sys::CritSec lock(_mutex);
  queue_locked(text, second_text, value);
}

void LogWriter::write_and_flush(const char* text, const char* second_text, int value) {
  sys::CritSec lock(_mutex);
  queue_locked(text, second_text, value);
  flush_locked();
}

void LogWriter::flush() {
  sys::CritSec lock(_mutex);
  flush_locked();
}

int LogWriter::close() {
  sys::CritSec lock(_mutex);
  close_locked();
  return 0;
}

void LogWriter::set_mirror(FILE* stream) {
  sys::CritSec lock(_mutex);
  flush_locked();
  _mirror = stream;
}

void LogWriter::clear_mirror() { set_mirror(nullptr); }

void LogWriter::queue_locked(const char* text, const char* second_text, int value) {
  if (_ring.is_full()) flush_locked();
  if (_nbr_lines >= _max_nbr_lines) return;
  int room = 0;
  LogLine* slot = _ring.get_write_ptr(room);
  if (room < 1) return;
  slot->set(_nbr_lines, sys::TimerReliable::use_instance().get() - _start_time, text, second_text, value);
  _ring.advance_write(1);
  ++_nbr_lines;
}

void LogWriter::flush_locked() {
  try {
    bool written = false;
    while (!_ring.is_empty()) {
      int count = 0;
      const LogLine* line = _ring.get_read_ptr(count);
      if (_file != INVALID_HANDLE_VALUE) {
        char text[2 * LogLine::TEXT_SIZE + 128];
        int length = std::snprintf(text, sizeof(text), "%ld\t%ld\t%.3f\t%s\t%s", static_cast<long>(line->_index),
                                   static_cast<long>(sys::ThreadMgr::get_current_thread_id()), line->_time,
                                   line->_text, line->_second_text);
        if (line->_value > 0)
          length += std::snprintf(text + length, sizeof(text) - size_t(length), ", %ld",
                                  static_cast<long>(line->_value));
        text[length++] = '\n';
        DWORD done = 0;
        WriteFile(_file, text, static_cast<DWORD>(length), &done, nullptr);
      }
      if (_mirror) {
        std::fprintf(_mirror, "%s\t\n", line->_text);
        written = true;
      }
      _ring.advance_read(1);
    }
    if (written) std::fflush(_mirror);
  } catch (...) {
    // The log never reports its own problems.
  }
}

void LogWriter::close_locked() {
  flush_locked();
  if (_file != INVALID_HANDLE_VALUE) CloseHandle(_file);
  _file = INVALID_HANDLE_VALUE;
  _file_name.clear();
}

}  // namespace nuv::util
