// The picture the test editor paints, and the mark a click leaves on it.
#pragma once

#include <cstdint>

namespace pattern_editor {

constexpr int kWidth = 120;
constexpr int kHeight = 80;
constexpr uint32_t kMark = 0xFF00FF;
constexpr int kMarkSize = 4;

// BGRX: checks of 8 pixels over a red-green ramp.
inline uint32_t pixel(int x, int y) {
  if (((x / 8) + (y / 8)) & 1) return 0x3060C0;
  return (static_cast<uint32_t>(x * 2) & 0xFF) << 16 | (static_cast<uint32_t>(y * 3) & 0xFF) << 8 | 0x20;
}

}  // namespace pattern_editor
