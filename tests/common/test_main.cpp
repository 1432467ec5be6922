// Every test process runs in a world folder of its own, so that no test
// touches the user's registry, folders or MIDI ports, or another test's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-world-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (!made) return 2;
  setenv("VELBRIN_WORLD", made, 1);
  // Top-level windows stay headless even where a display is reachable (the
  // X server of the test run); the tests of the X11 presenter ask for it.
  setenv("VELBRIN_HEADLESS", "1", 0);
  int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(made, ignored);
  return result;
}
