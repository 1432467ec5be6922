// Seeded mutations of the test images through the image loader: no crash,
// no read outside the input (each input sits in a buffer of exactly its
// size, so the address sanitizer build sees any), a refused input leaves
// the bitmap as it was, and an accepted one agrees with a reference decoder
// wherever that decoder accepts it too.
//
// VELBRIN_PNG_FUZZ_INPUTS sets the number of inputs (1,000,000 for a long
// run under ./velbrin test --asan).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spng.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "test_images.h"

using nuv::ulix::Bitmap;
using nuv::ulix::ImageLoader;
using nuv::ulix::PixArgb;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int DEFAULT_INPUTS = 60000;
#else
constexpr int DEFAULT_INPUTS = 20000;
#endif
// The reference decodes images of at most this many pixels. Larger headers
// go to the image loader too: their bitmaps are made only for image data
// that fills them.
constexpr uint64_t MAX_FUZZ_PIXELS = 1u << 22;

int input_count() {
  const char* text = std::getenv("VELBRIN_PNG_FUZZ_INPUTS");
  return text ? std::atoi(text) : DEFAULT_INPUTS;
}

uint32_t get32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : _rng(seed) {}

  std::vector<uint8_t> mutate(std::vector<uint8_t> png, const std::vector<uint8_t>& other) {
    // Mostly one change, so that many inputs still decode.
    const int rounds = pick(4) == 0 ? 2 + pick(3) : 1;
    for (int r = 0; r < rounds && !png.empty(); ++r) {
      switch (pick(9)) {
        case 0:  // flip bits
          for (int i = 1 + pick(3); i > 0; --i) png[pick(png.size())] ^= uint8_t(1 << pick(8));
          break;
        case 1:  // random bytes
          png[pick(png.size())] = uint8_t(pick(256));
          break;
        case 2:  // interesting values in the header and the first chunks
          if (png.size() > 40) png[8 + pick(32)] = special_byte();
          break;
        case 3:  // cut the end, mostly near it
          png.resize(pick(2) ? png.size() - std::min<size_t>(png.size(), 1 + pick(16)) : pick(png.size() + 1));
          break;
        case 4: {  // remove a range
          const size_t at = pick(png.size());
          const size_t n = std::min<size_t>(png.size() - at, 1 + pick(64));
          png.erase(png.begin() + long(at), png.begin() + long(at + n));
          break;
        }
        case 5: {  // splice a piece of another image
          if (other.empty()) break;
          const size_t from = pick(other.size());
          const size_t n = std::min<size_t>(other.size() - from, 1 + pick(256));
          const size_t at = pick(png.size());
          png.insert(png.begin() + long(at), other.begin() + long(from), other.begin() + long(from + n));
          break;
        }
        case 6: {  // a chunk length
          if (png.size() < 40) break;
          const size_t at = 8 + 4 * pick((png.size() - 12) / 4);
          static const uint32_t lengths[] = {0, 1, 13, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 65535};
          put32(&png[at], lengths[pick(std::size(lengths))]);
          break;
        }
        case 7: {  // header fields: depth, colour type, interlace
          if (png.size() < 33) break;
          png[24] = uint8_t(pick(2) ? 1 << pick(5) : pick(256));
          png[25] = uint8_t(pick(2) ? pick(7) : pick(256));
          png[28] = uint8_t(pick(3));
          break;
        }
        default: {  // repeat a piece in place
          const size_t at = pick(png.size());
          const size_t n = std::min<size_t>(png.size() - at, 1 + pick(32));
          std::vector<uint8_t> piece(png.begin() + long(at), png.begin() + long(at + n));
          png.insert(png.begin() + long(at), piece.begin(), piece.end());
          break;
        }
      }
    }
    // Mostly with checksums made right again, so mutations reach the decoder.
    if (pick(8) != 0) ulix_test::fix_crcs(png);
    return png;
  }

  size_t pick(size_t n) { return n ? _rng() % n : 0; }
  int pick(int n) { return int(pick(size_t(n))); }

 private:
  uint8_t special_byte() {
    static const uint8_t values[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 8, 16, 3, 6, 4};
    return values[pick(std::size(values))];
  }

  std::mt19937 _rng;
};

// The header's pixel count, or 0 when the input has no readable header.
uint64_t stated_pixels(const std::vector<uint8_t>& png) {
  if (png.size() < 24) return 0;
  return uint64_t{get32(&png[16])} * get32(&png[20]);
}

// A grey or RGB transparency sample above what the bit depth can hold:
// libpng keeps its low bits, the reference compares the whole value, so the
// two disagree on which pixels are transparent.
bool has_out_of_range_transparency(const std::vector<uint8_t>& png) {
  if (png.size() < 33) return false;
  const int depth = png[24];
  const int colour_type = png[25];
  if ((colour_type != 0 && colour_type != 2) || depth >= 16) return false;
  const uint32_t max = (1u << depth) - 1;
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = get32(&png[pos]);
    if (length > png.size() - pos - 12) return false;
    if (std::memcmp(&png[pos + 4], "tRNS", 4) == 0) {
      for (uint32_t i = 0; i + 1 < length; i += 2)
        if ((uint32_t{png[pos + 8 + i]} << 8 | png[pos + 9 + i]) > max) return true;
      return false;
    }
    pos += 12 + length;
  }
  return false;
}

Bitmap make_marker() {
  Bitmap b;
  b.resize(2, 1);
  *b.get_pixel_ptr(0) = PixArgb{1, 2, 3, 4};
  *b.get_pixel_ptr(1) = PixArgb{5, 6, 7, 8};
  return b;
}

bool is_marker(const Bitmap& b) {
  return b.get_width() == 2 && b.get_height() == 1 && *b.get_pixel_ptr(0) == (PixArgb{1, 2, 3, 4}) &&
         *b.get_pixel_ptr(1) == (PixArgb{5, 6, 7, 8});
}

// libspng's decode as B, G, R, A, when it accepts the input.
bool reference(const uint8_t* data, size_t size, std::vector<uint8_t>& out, uint32_t& w, uint32_t& h) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_image_limits(ctx, 1u << 16, 1u << 16);
  spng_ihdr header{};
  size_t n = 0;
  bool ok = spng_set_png_buffer(ctx, data, size) == 0 && spng_get_ihdr(ctx, &header) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &n) == 0 && n <= MAX_FUZZ_PIXELS * 4;
  if (ok) {
    out.resize(n);
    ok = spng_decode_image(ctx, out.data(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
  }
  spng_ctx_free(ctx);
  w = header.width;
  h = header.height;
  for (size_t i = 0; ok && i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
  return ok;
}

// libpng writes its messages to standard error; a run of a million inputs
// would bury the test log under them.
class QuietStderr {
 public:
  QuietStderr() : _saved(dup(2)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(null);
  }
  ~QuietStderr() {
    dup2(_saved, 2);
    close(_saved);
  }

 private:
  int _saved;
};

}  // namespace

TEST(PngFuzz, MutatedImagesThroughTheImageLoader) {
  std::vector<std::vector<uint8_t>> seeds;
  for (auto& image : ulix_test::load_test_images()) {
    if (image.bytes.size() <= 16384 && stated_pixels(image.bytes) <= 65536) seeds.push_back(std::move(image.bytes));
  }
  ASSERT_GT(seeds.size(), 50u) << "test images missing under " << TEST_IMAGES_DIR;
  // Tiny files stating a huge text chunk and a huge image.
  for (const char* name : {"text_chunk_2g.png", "header_32767_square.png"})
    seeds.push_back(ulix_test::read_file(std::string(DATA_DIR) + "/" + name));

  const int inputs = input_count();
  Mutator mutator(20261214);
  int accepted = 0, compared = 0, differing = 0, changed_on_refusal = 0, bad_size = 0;
  {
    QuietStderr quiet;
    for (int n = 0; n < inputs;) {
      const auto& seed = seeds[mutator.pick(seeds.size())];
      const auto& other = seeds[mutator.pick(seeds.size())];
      const std::vector<uint8_t> png = mutator.mutate(seed, other);
      ++n;
      const size_t size = png.size();
      std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
      if (size) std::memcpy(exact.get(), png.data(), size);
      const bool premultiply = (n & 1) != 0;
      Bitmap bmp = make_marker();
      const bool ok = ImageLoader::use_instance().load_from_memory(bmp, exact.get(), int(size), premultiply);
      if (!ok) {
        changed_on_refusal += !is_marker(bmp);
        continue;
      }
      ++accepted;
      if (bmp.get_width() <= 0 || bmp.get_height() <= 0 || !bmp.get_data()) ++bad_size;
      std::vector<uint8_t> ref;
      uint32_t w = 0, h = 0;
      if (premultiply || !reference(exact.get(), size, ref, w, h)) continue;
      if (uint32_t(bmp.get_width()) != w || uint32_t(bmp.get_height()) != h) continue;
      if (has_out_of_range_transparency(png)) continue;
      ++compared;
      differing += std::memcmp(bmp.get_data(), ref.data(), ref.size()) != 0;
    }
  }
  EXPECT_EQ(changed_on_refusal, 0);
  EXPECT_EQ(bad_size, 0);
  EXPECT_EQ(differing, 0) << "of " << compared << " compared with the reference";
  std::printf("%d inputs, %d decoded, %d compared with the reference\n", inputs, accepted, compared);
}
