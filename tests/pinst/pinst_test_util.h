// Helpers of the installer's tests: the log as the tests see it, files of
// the emulated world, and an Engine run with the fake GUI.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "log_capture.h"
#include "nuv/util/LogMgr.h"
#include "win32_testing.h"

namespace pinst_test {

using LogCapture = testsupport::LogCapture;

// The host path of the world's drive C:.
inline std::filesystem::path drive_c() { return std::filesystem::path(win32test::world_folder()) / "drive_c"; }

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The case the test bootstrap runs ("file://C:/case.js").
inline void write_case(const std::string& script) { write_file(drive_c() / "case.js", script); }

}  // namespace pinst_test
