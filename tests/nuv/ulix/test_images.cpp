/*
 * Reads the two PNG test image sets from disk and builds PNG streams for tests that need hand-made
 * images. load_test_images walks both folders under TEST_IMAGES_DIR and names each file by its set
 * folder's last component plus its relative path, which gives the "gdk-pixbuf/..." and
 * "testdata/..." names png_test compares against. make_png, ihdr and deflate compose a stream
 * chunk by chunk with big-endian lengths and CRCs; fix_crcs rewrites those CRCs after a test has
 * edited the bytes in place.
 */
#include "test_images.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ulix_test {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, as the iterator starts at its end; callers
// test for emptiness.
std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<TestImage> load_test_images() {
  const fs::path root = TEST_IMAGES_DIR;
  const fs::path sets[] = {root / "usr/share/go-1.19/src/image/png/testdata",
                           root / "usr/libexec/installed-tests/gdk-pixbuf"};
  std::vector<TestImage> images;
  for (const fs::path& set : sets) {
    // One missing set empties the whole result, even after the first set was read, so a partial
    // unpack fails the caller's emptiness check.
    if (!fs::is_directory(set)) return {};
    std::vector<TestImage> found;
    for (const auto& entry : fs::recursive_directory_iterator(set)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
      found.push_back({set.filename().string() + "/" + fs::relative(entry.path(), set).string(), read_file(entry.path())});
    }
    // Directory order is unspecified, so each set is sorted; the sets keep the order of the array.
    std::sort(found.begin(), found.end(), [](const TestImage& a, const TestImage& b) { return a.name < b.name; });
    images.insert(images.end(), found.begin(), found.end());
  }
  return images;
}

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

uint32_t get32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::vector<uint8_t> make_png(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& [type, data] : chunks) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data, not the length field written before them.
    put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  }
  return out;
}

std::vector<uint8_t> ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type) {
  std::vector<uint8_t> d;
  put32(d, width);
  put32(d, height);
  d.insert(d.end(), {depth, colour_type, 0, 0, 0});
  return d;
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw) {
  // compressBound gives the worst case; compress writes the real size back into size, and the
  // vector shrinks to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

void fix_crcs(std::vector<uint8_t>& png) {
  size_t pos = 8;
  // A chunk needs at least 12 bytes: length, type and CRC. Testing the length against the
  // remaining bytes by subtraction cannot overflow; with 25 bytes and pos 8, only a length up to 5
  // fits.
  while (pos + 12 <= png.size()) {
    const uint32_t length = get32(&png[pos]);
    if (length > png.size() - pos - 12) return;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[pos + 4], length + 4));
    uint8_t* out = &png[pos + 8 + length];
    out[0] = static_cast<uint8_t>(crc >> 24);
    out[1] = static_cast<uint8_t>(crc >> 16);
    out[2] = static_cast<uint8_t>(crc >> 8);
    out[3] = static_cast<uint8_t>(crc);
    pos += 12 + length;
  }
}

}  // namespace ulix_test
