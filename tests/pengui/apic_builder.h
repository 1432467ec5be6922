// Builds APIC resource images in memory for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace pengui::test {

struct ApicFields {
  int32_t marker = 1;
  int32_t header_size = 36;
  int32_t kind = 0;
  int32_t bpp = 8;
  int32_t width = 0;
  int32_t height = 0;
  int32_t palette_size = 0;
  int32_t pixel_offset = -1;    // -1: right after the header and palette
  int32_t palette_offset = -1;  // -1: 36 when there is a palette, else 0
};

// Palette entries as 0xRRGGBB.
inline std::vector<uint8_t> make_apic(ApicFields f, const std::vector<uint32_t>& palette,
                                      const std::vector<uint8_t>& pixels) {
  const int32_t pal_bytes = int32_t(palette.size()) * 4;
  if (f.palette_offset == -1) f.palette_offset = palette.empty() ? 0 : 36;
  if (f.pixel_offset == -1) f.pixel_offset = 36 + pal_bytes;
  std::vector<uint8_t> out(36);
  const int32_t fields[9] = {f.marker, f.header_size, f.kind, f.bpp, f.width, f.height,
                             f.palette_size, f.pixel_offset, f.palette_offset};
  for (int i = 0; i < 9; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = uint8_t(uint32_t(fields[i]) >> (8 * b));
  for (uint32_t rgb : palette) {
    out.push_back(uint8_t(rgb));
    out.push_back(uint8_t(rgb >> 8));
    out.push_back(uint8_t(rgb >> 16));
    out.push_back(0);
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace pengui::test
