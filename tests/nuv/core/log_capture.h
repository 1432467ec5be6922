// Collects log entries through the log's callback mode, for tests that check
// what the base library logs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "nuv/util/LogMgr.h"

namespace nuv_test {

// One captured entry; the fields are copied out of the LogRecord, so they stay valid after the
// callback returns.
struct LoggedEntry {
  int level;
  std::string message;
  std::string source;
  int line;
};

// The entries and their mutex are function statics shared by every instance: each constructor
// clears them and installs the callback, and each destructor turns logging off.
class LogCapture {
 public:
  LogCapture() {
    std::lock_guard<std::mutex> lock(mutex());
    entries().clear();
    nuv::util::LogMgr::set_mode_callback(&LogCapture::receive, "test");
  }
  ~LogCapture() { nuv::util::LogMgr::set_mode_none(); }

  std::vector<LoggedEntry> take() {
    std::lock_guard<std::mutex> lock(mutex());
    std::vector<LoggedEntry> taken;
    // Swapping empties the store, so each entry is returned by at most one take() or messages().
    taken.swap(entries());
    return taken;
  }

  // The messages only, in order.
  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const auto& entry : take()) texts.push_back(entry.message);
    return texts;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<LoggedEntry>& entries() {
    static std::vector<LoggedEntry> e;
    return e;
  }
  // The log manager calls this with a LogRecord pointer; the lock lets several threads log at
  // once.
  static int receive(int, void* raw) {
    const auto& record = *static_cast<const nuv::util::LogRecord*>(raw);
    std::lock_guard<std::mutex> lock(mutex());
    entries().push_back({record.level, record.message, record.source, record.line});
    return 0;
  }
};

}  // namespace nuv_test
