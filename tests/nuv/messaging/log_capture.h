// Collects what the log manager receives while a test runs (callback mode).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "nuv/util/LogMgr.h"

namespace messaging_test {

struct LoggedEntry {
  int level;
  std::string message;
  std::string source;
};

class LogCapture {
 public:
  LogCapture() {
    instance() = this;
    nuv::util::LogMgr::set_mode_callback(&LogCapture::receive, "test");
  }
  ~LogCapture() {
    nuv::util::LogMgr::set_mode_none();
    instance() = nullptr;
  }

  std::vector<LoggedEntry> entries() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (auto& e : entries()) texts.push_back(e.message);
    return texts;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.clear();
  }

 private:
  static LogCapture*& instance() {
    static LogCapture* current = nullptr;
    return current;
  }
  static int receive(int, void* raw) {
    auto* record = static_cast<nuv::util::LogRecord*>(raw);
    if (LogCapture* self = instance()) {
      std::lock_guard<std::mutex> lock(self->_mutex);
      self->_entries.push_back({record->level, record->message ? record->message : "",
                                record->source ? record->source : ""});
    }
    return 0;
  }

  std::mutex _mutex;
  std::vector<LoggedEntry> _entries;
};

}  // namespace messaging_test
