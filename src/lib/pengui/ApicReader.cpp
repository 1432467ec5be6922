/*
 * Reads the nine little-endian 32-bit header fields and rejects a zero marker, a short or
 * oversized header, negative dimensions, a bad palette count, or a kind/bpp pair the chosen use
 * does not serve. It then checks that the pixel and palette ranges lie inside the buffer before
 * storing pointers into it. img is reset first and assigned only on full success, so a false
 * return leaves it default.
 */
#include "pengui/ApicReader.h"

namespace pengui {

namespace {

// Builds the value byte by byte, so the result is the same on any host byte order; bytes 01 02 00
// 00 give 513.
int32_t load_i32_le(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// True when len bytes from offset lie inside size.
bool fits(int64_t offset, uint64_t len, size_t size) {
  // Compares len with the bytes remaining after offset rather than computing offset + len, so the
  // sum cannot overflow; offset 10 with len 6 fits a size of 16, len 7 does not.
  return offset >= 0 && uint64_t(offset) <= size && len <= size - uint64_t(offset);
}

}  // namespace

// Any pair not listed gives 0, which read() treats as a rejection.
int32_t ApicReader::bytes_per_pixel(Use use, int32_t kind, int32_t bpp) {
  if (use == Use::PICTURE) {
    if (kind == 0 && bpp == 8) return 1;
    if (kind == 0 && bpp == 24) return 4;
    if (kind == 1 && bpp == 8) return 2;
    if (kind == 1 && bpp == 24) return 4;
    return 0;
  }
  if (kind == 1 && bpp == 8) return 2;
  if (kind == 2 && bpp == 0) return 1;
  return 0;
}

bool ApicReader::read(const void* data_ptr, size_t size, Use use, ApicImage& img) {
  img = ApicImage();
  if (!data_ptr || size < kHeaderSize) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data_ptr);
  int32_t f[9];
  for (int i = 0; i < 9; ++i) f[i] = load_i32_le(bytes + 4 * i);
  ApicImage h;
  h.marker = f[0];
  h.header_size = f[1];
  h.kind = f[2];
  h.bpp = f[3];
  h.width = f[4];
  h.height = f[5];
  h.palette_size = f[6];
  h.pixel_offset = f[7];
  h.palette_offset = f[8];

  if (h.marker == 0 || h.header_size < int32_t(kHeaderSize)) return false;
  if (!fits(0, uint64_t(h.header_size), size)) return false;
  if (h.width < 0 || h.height < 0) return false;
  if (h.bpp == 8 && (h.palette_size < 0 || h.palette_size > 256)) return false;
  h.bytes_per_pixel = bytes_per_pixel(use, h.kind, h.bpp);
  if (h.bytes_per_pixel == 0) return false;

  // At most 2^31 * 2^31 * 4 = 2^64: the count is taken in two checked steps.
  const uint64_t nbr_pixels = uint64_t(h.width) * uint64_t(h.height);
  // Keeps the following multiply, by at most 4 bytes per pixel, within 64 bits.
  if (nbr_pixels > (UINT64_MAX / 4)) return false;
  const uint64_t pixel_bytes = nbr_pixels * uint64_t(h.bytes_per_pixel);
  if (!fits(h.pixel_offset, pixel_bytes, size)) return false;
  h.pixels_ptr = bytes + h.pixel_offset;

  if (h.bpp == 8) {
    if (!fits(h.palette_offset, uint64_t(h.palette_size) * 4, size)) return false;
    h.palette_ptr = bytes + h.palette_offset;
    // Every index must name a palette entry.
    const size_t step = size_t(h.bytes_per_pixel);
    const uint8_t* p = h.pixels_ptr;
    // Reads only the first byte of each pixel; with 2-byte pixels the step skips the alpha byte.
    // With palette_size 16, any index of 16 or more fails, and palette_size 0 fails every
    // non-empty 8-bit picture.
    for (uint64_t i = 0; i < nbr_pixels; ++i, p += step)
      if (*p >= h.palette_size) return false;
  }
  img = h;
  return true;
}

}  // namespace pengui
