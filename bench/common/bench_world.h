// A benchmark program's own emulated world, below the temporary folder
// (TMPDIR), removed when the object goes: a run leaves nothing behind.
// Made before the first benchmark runs, gone after the last object living
// in it.
//
//   int main(int argc, char** argv) {
//     benchsupport::World world;
//     if (!world.made()) return 2;
//     ...
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace benchsupport {

class World {
 public:
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    _path = pattern;
    setenv("VELBRIN_WORLD", _path.c_str(), 1);
  }
  ~World() {
    if (_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  bool made() const { return !_path.empty(); }

 private:
  std::filesystem::path _path;
};

}  // namespace benchsupport
