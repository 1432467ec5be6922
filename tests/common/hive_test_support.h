// Helpers for tests of the registry stand-in's hive files: a world of its own
// for one case, and reading, replacing and finding the files the stand-in
// keeps in that world's registry folder.
//
//   hivetest::WorldScope world;
//   hivetest::write_file(hivetest::hive_path("HKEY_CURRENT_USER"), "not a hive");
//   EXPECT_EQ(hivetest::damaged_copies("HKEY_CURRENT_USER").size(), 1u);
#pragma once

#include <stdlib.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "case_world.h"
#include "win32_testing.h"
#include "win32_testing_registry.h"

namespace hivetest {

// An emulated world of its own, with an empty registry folder, for the
// length of one case; switch it only while nothing holds the registry open.
class WorldScope {
 public:
  WorldScope() {
    const char* previous = getenv(win32test::kWorldVariable);
    _previous = previous != nullptr ? previous : "";
    _world = testsupport::make_case_world("velbrin-hive-");
    setenv(win32test::kWorldVariable, _world.c_str(), 1);
    std::filesystem::create_directories(win32test::registry_folder());
  }
  ~WorldScope() {
    if (_previous.empty()) {
      unsetenv(win32test::kWorldVariable);
    } else {
      setenv(win32test::kWorldVariable, _previous.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_world, ignored);
  }
  WorldScope(const WorldScope&) = delete;
  WorldScope& operator=(const WorldScope&) = delete;

 private:
  std::string _previous;
  std::string _world;
};

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file as another program would, so the stand-in sees a new file
// whatever its size and time.
inline void write_file(const std::string& path, const std::string& text) {
  const std::string temp = path + ".new";
  std::ofstream(temp, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::rename(temp, path);
}

// The file of a hive ("HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE").
inline std::string hive_path(const char* hive_name) {
  return win32test::registry_folder() + "/" + hive_name + ".hive";
}

// The files kept aside for a hive.
inline std::vector<std::filesystem::path> damaged_copies(const char* hive_name) {
  std::vector<std::filesystem::path> found;
  const std::string prefix = std::string(hive_name) + ".hive.damaged-";
  for (const auto& entry : std::filesystem::directory_iterator(win32test::registry_folder())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// A text value, or "(none)".
inline std::string text_of(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(none)";
  char buffer[256];
  DWORD size = sizeof(buffer);
  const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "(none)";
  return std::string(buffer, size > 0 && buffer[size - 1] == '\0' ? size - 1 : size);
}

}  // namespace hivetest
