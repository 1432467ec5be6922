// Helpers of the installer's tests: the log as the tests see it, files of
// the emulated world, and an Engine run with the fake GUI.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "nuv/util/LogMgr.h"
#include "win32_testing.h"

namespace pinst_test {

// Collects the log's messages while it lives (callback mode).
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
  std::vector<std::string> messages() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _messages;
  }
  // The messages that start with the prefix, in order.
  std::vector<std::string> starting_with(const std::string& prefix) {
    std::vector<std::string> found;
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
    _messages.clear();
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
      self->_messages.push_back(record->message ? record->message : "");
    }
    return 0;
  }
  std::mutex _mutex;
  std::vector<std::string> _messages;
};

// The host path of the world's drive C:.
inline std::filesystem::path drive_c() { return std::filesystem::path(win32test::world_folder()) / "drive_c"; }

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The case the test bootstrap runs ("file://C:/case.js").
inline void write_case(const std::string& script) { write_file(drive_c() / "case.js", script); }

}  // namespace pinst_test
