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
#include "log_capture.h"
#include "nuv/util/LogMgr.h"

namespace app_test {

using LogCapture = testsupport::LogCapture;

// The GUI loop registered for this thread while the object lives.
struct GuiLoop {
  nuv::task::RunLoopGui& loop = nuv::task::RunLoopGui::use_instance();
  GuiLoop() { nuv::task::RunLoopManager::use_instance().register_run_loop(&loop); }
  ~GuiLoop() { nuv::task::RunLoopManager::use_instance().unregister_run_loop(&loop); }
};

}  // namespace app_test
