// PNG pictures where no PNG library is at hand (the Windows build): written
// as 8-bit RGB in stored (uncompressed) deflate blocks; reading is left to
// the Linux build.
#include <cstdio>
#include <algorithm>
#include <memory>

#include "FileSupport.h"
#include "PngFile.h"

namespace vsthost {

namespace {

// Table-driven CRC-32 as PNG chunks use it; the table is built once on the first call, and the crc
// argument lets a running checksum continue over more data.
uint32_t crc32(const uint8_t* data, size_t len, uint32_t crc = 0) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < len; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Big-endian, as PNG stores every integer.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC covers the type and data but not the length, hence start is taken after the length is
// written.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

bool write_png(const std::string& path, const Picture& picture, std::string* error_ptr) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
    return fail(error_ptr, "empty or inconsistent picture");
  // Rows of RGB, each behind filter type 0.
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(picture.height) * (1 + picture.width * 3));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < picture.width; ++x) {
      // BGRX to RGB: pixel 0x00112233 gives red 0x11, green 0x22, blue 0x33; the top byte is
      // dropped.
      const uint32_t p = picture.at(x, y);
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  // A zlib stream of stored blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  constexpr size_t kBlock = 65535;
  // Stored blocks hold at most 65535 bytes: 70000 raw bytes make one full block and a last one of
  // 4465. Each block header is the final-block flag, then the length and its one's complement,
  // both little-endian.
  for (size_t pos = 0; pos < raw.size() || pos == 0; pos += kBlock) {
    const size_t len = std::min(kBlock, raw.size() - pos);
    const bool last = pos + len >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(len));
    z.push_back(static_cast<uint8_t>(len >> 8));
    z.push_back(static_cast<uint8_t>(~len));
    z.push_back(static_cast<uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + len));
    if (last) break;
  }
  // Adler-32 of the raw rows, the zlib trailer, written big-endian.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_u32(z, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_u32(header, static_cast<uint32_t>(picture.width));
  put_u32(header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", z);
  put_chunk(png, "IEND", {});
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail(error_ptr, "cannot write " + path);
  // A failed write or flush is reported; FileCloser closes the file when it leaves scope.
  if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size() || std::fflush(file.get()) != 0)
    return fail(error_ptr, "cannot write " + path);
  return true;
}

// Every call fails: this build has no PNG reader.
bool read_png(const std::string& path, Picture&, std::string* error_ptr) {
  return fail(error_ptr, "cannot read " + path + ": this build reads no PNG");
}

}  // namespace vsthost
