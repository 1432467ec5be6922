// The one checked reader of APIC resources. It reads the 36-byte
// little-endian header, validates it, and checks once that the header, the
// palette and every pixel row lie inside the resource and that every 8-bit
// index points into the palette; the picture and font classes then read the
// pixels in place without further checks.
//
// Header (signed 32-bit each): marker (not 0), header size (>= 36), kind
// (0 opaque, 1 with alpha or multicolour font, 2 one-colour font), bits per
// pixel (8 palette, 24 four-byte pixels, 0 one-colour font), width, height,
// palette entries (0..256), pixel offset, palette offset.
//
//   pengui::ApicImage img;
//   if (pengui::ApicReader::read(data_ptr, size, pengui::ApicReader::Use::PICTURE, img)) { ... }
#pragma once

#include <cstddef>
#include <cstdint>

namespace pengui {

struct ApicImage {
  int32_t marker = 0;
  int32_t header_size = 0;
  int32_t kind = 0;
  int32_t bpp = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t palette_size = 0;
  int32_t pixel_offset = 0;
  int32_t palette_offset = 0;
  int32_t bytes_per_pixel = 0;
  const uint8_t* pixels_ptr = nullptr;   // width * height * bytes_per_pixel bytes
  const uint8_t* palette_ptr = nullptr;  // palette_size * 4 bytes (8-bit kinds only)
};

class ApicReader {
 public:
  static constexpr size_t kHeaderSize = 36;
  // Pictures take kinds 0 and 1 with 8 or 24 bits; fonts kind 1 with 8 and kind 2 with 0.
  enum class Use { PICTURE, FONT };

  // True with img filled when the resource passes every check.
  static bool read(const void* data_ptr, size_t size, Use use, ApicImage& img);

  // The bytes per pixel of a (kind, bpp) pair that the use serves, or 0.
  static int32_t bytes_per_pixel(Use use, int32_t kind, int32_t bpp);
};

}  // namespace pengui
