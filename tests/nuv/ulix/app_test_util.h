// Helpers of the application tests: the log as the tests see it, the GUI
// loop of this thread, and a pump with the menu bar's pre-filter.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/util/LogMgr.h"

namespace app_test {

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

// The GUI loop registered for this thread while the object lives.
struct GuiLoop {
  nuv::task::RunLoopGui& loop = nuv::task::RunLoopGui::use_instance();
  GuiLoop() { nuv::task::RunLoopManager::use_instance().register_run_loop(&loop); }
  ~GuiLoop() { nuv::task::RunLoopManager::use_instance().unregister_run_loop(&loop); }
};

}  // namespace app_test
