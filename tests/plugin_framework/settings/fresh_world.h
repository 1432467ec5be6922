// Gives each test an emulated world of its own, also when the cases of this
// executable run in one process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class FreshWorld : public testing::Test {
 protected:
  void SetUp() override {
    const char* previous = getenv("VELBRIN_WORLD");
    _previous = previous != nullptr ? previous : "";
    std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _world = pattern;
    setenv("VELBRIN_WORLD", _world.c_str(), 1);
  }

  void TearDown() override {
    if (_previous.empty()) {
      unsetenv("VELBRIN_WORLD");
    } else {
      setenv("VELBRIN_WORLD", _previous.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_world, ignored);
  }

  const std::string& world() const { return _world; }

 private:
  std::string _previous;
  std::string _world;
};
