// Pictures compared with golden PNGs committed beside the tests. Set
// VELBRIN_UPDATE_GOLDEN=1 to rewrite the golden files from what the test
// shows (then look at them before committing). On a mismatch the actual
// picture and a difference picture (changed pixels red on grey) are written
// into the build folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PngFile.h"

namespace golden {

inline ::testing::AssertionResult matches(const vsthost::Picture& actual, const std::string& golden_dir,
                                          const std::string& out_dir, const std::string& name) {
  const std::string golden_path = golden_dir + "/" + name + ".png";
  const char* update = std::getenv("VELBRIN_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::string error;
    if (!vsthost::write_png(golden_path, actual, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess() << "rewrote " << golden_path;
  }
  vsthost::Picture expected;
  std::string error;
  const std::string actual_path = out_dir + "/" + name + ".actual.png";
  if (!vsthost::read_png(golden_path, expected, &error)) {
    vsthost::write_png(actual_path, actual);
    return ::testing::AssertionFailure() << error << " (actual written to " << actual_path << ")";
  }
  int differing = 0;
  vsthost::Picture diff = actual;
  if (expected.width == actual.width && expected.height == actual.height) {
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
      bool same = (actual.pixels[i] & 0xFFFFFF) == (expected.pixels[i] & 0xFFFFFF);
      if (!same) ++differing;
      uint32_t grey = ((actual.pixels[i] >> 8) & 0xFF) / 2 + 64;
      diff.pixels[i] = same ? (grey << 16 | grey << 8 | grey) : 0xFF0000;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
  }
  vsthost::write_png(actual_path, actual);
  const std::string diff_path = out_dir + "/" + name + ".diff.png";
  if (expected.width == actual.width && expected.height == actual.height) vsthost::write_png(diff_path, diff);
  return ::testing::AssertionFailure() << name << ": " << actual.width << "x" << actual.height << " against "
                                       << expected.width << "x" << expected.height << ", " << differing
                                       << " pixels differ; see " << actual_path;
}

}  // namespace golden
