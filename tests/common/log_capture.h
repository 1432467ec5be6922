// Collects what the log manager receives while it lives (callback mode), for
// tests that check what the system logs. One capture at a time per process.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "nuv/util/LogMgr.h"

namespace testsupport {

struct LoggedEntry {
  int level;
  std::string message;
  std::string source;
  std::string function;
  int line = 0;
};

class LogCapture {
 public:
  // The static pointer is set before callback mode starts, so the first record already finds a
  // receiver.
  LogCapture() {
    instance() = this;
    nuv::util::LogMgr::set_mode_callback(&LogCapture::receive, "test");
  }
  // The log manager leaves callback mode before the pointer is cleared, so no record reaches a
  // capture that is going.
  ~LogCapture() {
    nuv::util::LogMgr::set_mode_none();
    instance() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Returns a copy taken under the lock, so callers can walk it while other threads keep logging.
  std::vector<LoggedEntry> entries() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (auto& e : entries()) texts.push_back(e.message);
    return texts;
  }
  // The messages that start with the prefix, in order.
  std::vector<std::string> starting_with(const std::string& prefix) {
    std::vector<std::string> found;
    // Only the message's first prefix.size() characters are compared; a message shorter than the
    // prefix compares unequal and is skipped.
    for (const std::string& m : messages())
      if (m.compare(0, prefix.size(), prefix) == 0) found.push_back(m);
    return found;
  }
  bool has(const std::string& message) {
    auto all = messages();
    return std::find(all.begin(), all.end(), message) != all.end();
  }
  bool has_part(const std::string& part) {
    for (const std::string& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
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
  // Runs on whatever thread logs. It copies each field of the record and turns null C strings into
  // empty ones. With no live capture, the record is dropped.
  static int receive(int, void* raw) {
    auto* record = static_cast<nuv::util::LogRecord*>(raw);
    if (LogCapture* self = instance()) {
      std::lock_guard<std::mutex> lock(self->_mutex);
      self->_entries.push_back({record->level, record->message ? record->message : "",
                                record->source ? record->source : "", record->function ? record->function : "",
                                record->line});
    }
    return 0;
  }

  // Guards _entries between the logging threads and the test's reads.
  std::mutex _mutex;
  std::vector<LoggedEntry> _entries;
};

}  // namespace testsupport
