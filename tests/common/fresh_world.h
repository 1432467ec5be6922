// Gives each test an emulated world of its own (registry, folders, MIDI port
// list), also when the cases of a test program run in one process: what one
// case leaves in the world never reaches the next. The world is switched
// while the fixture is constructed, so that members of a derived fixture
// (an effect made in its constructor) already live in it.
//
//   class MidiBinding : public FreshWorld {};
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "case_world.h"

class FreshWorld : public testing::Test {
 protected:
  FreshWorld() {
    const char* previous = getenv("VELBRIN_WORLD");
    _previous = previous != nullptr ? previous : "";
    _world = testsupport::make_case_world("velbrin-case-");
    if (_world.empty()) {
      ADD_FAILURE() << "Cannot make a world folder";
      return;
    }
    setenv("VELBRIN_WORLD", _world.c_str(), 1);
  }

  ~FreshWorld() override {
    if (_previous.empty()) {
      unsetenv("VELBRIN_WORLD");
    } else {
      setenv("VELBRIN_WORLD", _previous.c_str(), 1);
    }
    std::error_code ignored;
    if (!_world.empty()) std::filesystem::remove_all(_world, ignored);
  }

  const std::string& world() const { return _world; }

 private:
  std::string _previous;
  std::string _world;
};
