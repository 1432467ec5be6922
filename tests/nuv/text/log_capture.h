// Collects what the code under test logs, for the duration of a scope.
#pragma once

#include <string>
#include <vector>

#include "nuv/util/LogMgr.h"

class LogCapture {
 public:
  struct Entry {
    int _level;
    std::string _message;
  };

  LogCapture() {
    entries().clear();
    nuv::util::LogMgr::set_mode_callback(&on_log, "text test");
  }
  ~LogCapture() { nuv::util::LogMgr::set_mode_none(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Answers the messages logged since the last call and forgets them.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e._message);
    entries().clear();
    return out;
  }
  const std::vector<Entry>& peek() const { return entries(); }

 private:
  static std::vector<Entry>& entries() {
    static std::vector<Entry> s_entries;
    return s_entries;
  }
  static int on_log(int kind, void* record) {
    if (kind == 1 && record != nullptr) {
      const auto* r = static_cast<const nuv::util::LogRecord*>(record);
      entries().push_back({r->level, r->message ? r->message : ""});
    }
    return 0;
  }
};
