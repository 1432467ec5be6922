// One 32-bit pixel of the installer's pictures: bytes blue, green, red,
// alpha in memory, read as a little-endian word 0xAARRGGBB (the A8R8G8B8
// layout of the display device). A new pixel is all zero.
#pragma once

#include <cstdint>

namespace nuv::ulix {

struct PixArgb {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
  uint8_t a = 0;

  bool operator==(const PixArgb&) const = default;
};

static_assert(sizeof(PixArgb) == 4, "a pixel is four bytes");

}  // namespace nuv::ulix
