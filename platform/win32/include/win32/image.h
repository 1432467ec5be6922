// A picture as windows show it: 32-bit BGRX pixels (byte 0 blue), rows top
// to bottom. What a window shows is read as one (win32/user_input.h) and
// written to and read from PNG files as one (win32/png_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32 {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

}  // namespace win32
