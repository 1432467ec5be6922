/*
 * Reads the skin's files and manifest, unpacks APIC resources to RGBA, and writes RGBA pictures as
 * PNG. unpack_apic reads nine little-endian 32-bit fields through Input, picks the bytes per pixel
 * from kind and bits, checks that the palette and pixel ranges lie inside the data, and then
 * expands every pixel to four bytes. make_png builds either an index buffer with a colour map or a
 * buffer of packed channels, then calls libpng's memory writer twice: first to learn the size,
 * then to write.
 */
#include "skin_support.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace skin_test {

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable path gives an empty vector, because the failed stream yields no characters.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ManifestEntry> read_manifest(const std::string& path) {
  std::ifstream in(path);
  std::vector<ManifestEntry> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ManifestEntry e;
    // A single malformed line empties the whole result, so callers see a broken manifest the same
    // way as a missing one.
    if (!(fields >> e.name >> e.kind >> e.bits >> e.marker >> e.width >> e.height)) return {};
    out.push_back(e);
  }
  return out;
}

namespace {

// Bounds-checked little-endian reads over one resource.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool i32(size_t at, int32_t& out) const {
    // Testing at > size_ first keeps size_ - at from wrapping around.
    if (at > size_ || size_ - at < 4) return false;
    uint32_t v = 0;
    // Little-endian: the byte at at + 3 is the most significant.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[at + i];
    out = static_cast<int32_t>(v);
    return true;
  }
  const uint8_t* span(size_t at, size_t n) const {
    if (at > size_ || size_ - at < n) return nullptr;
    return data_ + at;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

bool unpack_apic(const uint8_t* data, size_t size, ApicHeader& h, std::vector<uint8_t>& rgba, std::string& why) {
  Input in(data, size);
  // Listed in file order, field i sits at byte 4 * i, from marker at 0 to palette_offset at 32,
  // which makes a 36-byte header.
  int32_t* fields[] = {&h.marker, &h.header_size, &h.kind, &h.bpp, &h.width, &h.height,
                       &h.palette_size, &h.pixel_offset, &h.palette_offset};
  for (size_t i = 0; i < 9; ++i)
    if (!in.i32(4 * i, *fields[i])) {
      why = "header cut short";
      return false;
    }
  // The 16384 limit keeps width times height at most 2^28, so n * bytes and n * 4 below cannot
  // overflow.
  if (h.width < 0 || h.height < 0 || h.width > 16384 || h.height > 16384 || h.pixel_offset < 0) {
    why = "size or offset out of range";
    return false;
  }
  const size_t n = static_cast<size_t>(h.width) * h.height;
  int bytes = 0;
  // Font strips use 1 grey byte, 24-bit pictures 4 bytes (B, G, R, A), alpha palettes 2 bytes
  // (index, alpha) and opaque palettes 1 index byte; every other pairing is refused.
  if (h.kind == 2 && h.bpp == 0) bytes = 1;
  else if ((h.kind == 0 || h.kind == 1) && h.bpp == 24) bytes = 4;
  else if (h.kind == 1 && h.bpp == 8) bytes = 2;
  else if (h.kind == 0 && h.bpp == 8) bytes = 1;
  if (bytes == 0) {
    why = "no picture format";
    return false;
  }
  const uint8_t* palette = nullptr;
  if (h.bpp == 8) {
    // Each palette entry is 4 bytes, so a full 256-entry palette needs 1024 bytes from
    // palette_offset.
    if (h.palette_size < 0 || h.palette_size > 256 || h.palette_offset < 0 ||
        !(palette = in.span(static_cast<size_t>(h.palette_offset), 4u * static_cast<size_t>(h.palette_size)))) {
      why = "palette outside the data";
      return false;
    }
  }
  const uint8_t* px = in.span(static_cast<size_t>(h.pixel_offset), n * bytes);
  if (!px) {
    why = "pixels outside the data";
    return false;
  }
  rgba.assign(n * 4, 0);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* o = &rgba[4 * i];
    if (bytes == 1 && h.kind == 2) {
      o[0] = o[1] = o[2] = px[i];
      o[3] = 255;
    } else if (bytes == 4) {
      o[0] = px[4 * i + 2];
      o[1] = px[4 * i + 1];
      o[2] = px[4 * i];
      o[3] = h.kind == 1 ? px[4 * i + 3] : 255;
    } else {
      // The index is the first byte of each pixel; an index at or past palette_size is refused
      // rather than read past the palette.
      const int index = px[bytes * i];
      if (index >= h.palette_size) {
        why = "palette index beyond the palette";
        return false;
      }
      o[0] = palette[4 * index + 2];
      o[1] = palette[4 * index + 1];
      o[2] = palette[4 * index];
      // Only kind 1 reaches this with two bytes per pixel, so px[2 * i + 1] is that pixel's alpha
      // byte.
      o[3] = h.kind == 1 ? px[2 * i + 1] : 255;
    }
  }
  return true;
}

std::vector<uint8_t> make_png(int width, int height, const std::vector<uint8_t>& rgba, unsigned format) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> colormap;
  const size_t n = static_cast<size_t>(width) * height;
  // Each distinct RGBA value gets the next index in order of first appearance; the key holds the
  // pixel's four bytes as one integer.
  if (format & PNG_FORMAT_FLAG_COLORMAP) {
    std::map<uint32_t, int> index;
    buffer.resize(n);
    for (size_t i = 0; i < n; ++i) {
      uint32_t c = 0;
      std::memcpy(&c, &rgba[4 * i], 4);
      auto it = index.emplace(c, static_cast<int>(index.size())).first;
      buffer[i] = static_cast<uint8_t>(it->second);
    }
    // An entry holds 3 bytes for RGB and 4 for RGBA; memcpy keeps byte order, so the key's first
    // bytes are the pixel's R, G, B (and A) in turn.
    const unsigned entry = PNG_IMAGE_PIXEL_CHANNELS(format & ~PNG_FORMAT_FLAG_COLORMAP);
    colormap.resize(entry * index.size());
    for (auto& [c, k] : index) std::memcpy(&colormap[entry * k], &c, entry);
    image.colormap_entries = static_cast<png_uint_32>(index.size());
  } else {
    const unsigned channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    buffer.resize(n * channels);
    for (size_t i = 0; i < n; ++i)
      for (unsigned k = 0; k < channels; ++k) buffer[i * channels + k] = rgba[4 * i + (channels == 1 ? 0 : k)];
  }
  png_alloc_size_t size = 0;
  // A null buffer makes libpng report the size it needs in size; the second call writes into a
  // buffer of that size, and either failure gives an empty result.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer.data(), 0, colormap.empty() ? nullptr : colormap.data()))
    return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()))
    return {};
  out.resize(size);
  return out;
}

}  // namespace skin_test
