// A test suite that loads one plug-in library once for all its tests, the
// way a host loads it, and creates effects from it in each test:
//
//   class PluginMidi : public PluginSuite {
//    protected:
//     static void SetUpTestSuite() { load(VELBRIN_PLUGIN_PATH); }
//   };
//   TEST_F(PluginMidi, ...) { auto fx = vsthost::HostedEffect::create(entry(), config); }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "VstHost.h"

// Base is the fixture the suite builds on (testing::Test or one derived from it).
template <typename Base = testing::Test>
class PluginSuiteOn : public Base {
 protected:
  static void load(const char* path) {
    std::string error;
    ASSERT_TRUE(library().open(path, &error)) << error;
  }
  static void TearDownTestSuite() { library().close(); }

  static vsthost::PluginLibrary& library() {
    static vsthost::PluginLibrary lib;
    return lib;
  }
  static auto entry() { return library().entry(); }
};

using PluginSuite = PluginSuiteOn<>;
