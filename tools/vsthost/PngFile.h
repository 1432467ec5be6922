// PNG pictures of 32-bit BGRX pixels (what windows show): written as 8-bit
// RGB, read back from any PNG libpng understands. On Linux the host writes
// them with the stand-in's writer, the one the installer uses; the Windows
// build writes its own (PngWriter.cpp) and reads none.
#pragma once

#if defined(_WIN32)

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

#else

#include "win32/png_file.h"

namespace vsthost {

using Picture = win32::Image;
using win32::read_png;
using win32::write_png;

}  // namespace vsthost

#endif
