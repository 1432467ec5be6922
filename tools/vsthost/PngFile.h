// PNG pictures of 32-bit BGRX pixels (what windows show): written as 8-bit
// RGB, read back from any PNG libpng understands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vsthost {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // BGRX (byte 0 blue), rows top to bottom
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool write_png(const std::string& path, const Picture& picture, std::string* error_ptr = nullptr);
bool read_png(const std::string& path, Picture& picture, std::string* error_ptr = nullptr);

}  // namespace vsthost
