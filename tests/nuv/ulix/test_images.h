// The PNG test images unpacked by the setup script beside the build: the
// PNG test files of Debian's Go sources and of the image-loading library's
// installed tests. A missing folder fails the test that needs it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ulix_test {

struct TestImage {
  std::string name;  // relative to its set's folder
  std::vector<uint8_t> bytes;
};

// Every *.png of both sets, sorted by name within each set; empty when the
// folders are missing.
std::vector<TestImage> load_test_images();
std::vector<uint8_t> read_file(const std::filesystem::path& path);

// A CRC-correct PNG byte stream of the chunks given (signature first).
std::vector<uint8_t> make_png(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks);
std::vector<uint8_t> ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type);
// zlib's compression of the bytes (an IDAT's contents).
std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw);
// The chunks' CRCs written anew after a mutation; stops at a length that
// runs past the end.
void fix_crcs(std::vector<uint8_t>& png);

}  // namespace ulix_test
