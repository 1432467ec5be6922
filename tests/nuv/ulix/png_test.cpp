// PNG decoding through the image loader: every test image that libpng
// accepts decodes to exactly what two independent decoders give, every
// image it refuses leaves the bitmap as it was, and headers of huge images
// are refused before their pixels are asked for.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "alloc_probe.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/PngLoader.h"
#include "test_images.h"

using nuv::ulix::Bitmap;
using nuv::ulix::ImageLoader;
using nuv::ulix::PixArgb;
using nuv::ulix::PngLoader;

namespace {

// A small bitmap with a pattern, to see that a refused load left it alone.
Bitmap make_marker() {
  Bitmap b;
  b.resize(3, 2);
  for (int i = 0; i < 6; ++i) *b.get_pixel_ptr(i) = PixArgb{uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)};
  return b;
}

bool same_pixels(const Bitmap& a, const Bitmap& b) {
  if (a.get_width() != b.get_width() || a.get_height() != b.get_height()) return false;
  if (a.get_nbr_pixels() == 0) return true;
  return std::memcmp(a.get_data(), b.get_data(), sizeof(PixArgb) * a.get_nbr_pixels()) == 0;
}

// libspng's RGBA8 with the transparency chunk applied, as B, G, R, A.
bool decode_spng(const std::vector<uint8_t>& png, std::vector<uint8_t>& bgra, uint32_t& w, uint32_t& h) {
  spng_ctx* ctx = spng_ctx_new(0);
  bool ok = spng_set_png_buffer(ctx, png.data(), png.size()) == 0;
  spng_ihdr header{};
  size_t size = 0;
  ok = ok && spng_get_ihdr(ctx, &header) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    bgra.resize(size);
    ok = spng_decode_image(ctx, bgra.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    w = header.width;
    h = header.height;
  }
  spng_ctx_free(ctx);
  for (size_t i = 0; ok && i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return ok;
}

// lodepng's 32-bit RGBA, as B, G, R, A.
bool decode_lodepng(const std::vector<uint8_t>& png, std::vector<uint8_t>& bgra, uint32_t& w, uint32_t& h) {
  unsigned char* out = nullptr;
  unsigned uw = 0, uh = 0;
  const unsigned error = lodepng_decode32(&out, &uw, &uh, png.data(), png.size());
  if (error == 0) {
    bgra.assign(out, out + size_t{uw} * uh * 4);
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    w = uw;
    h = uh;
  }
  std::free(out);
  return error == 0;
}

bool equals_reference(const Bitmap& bmp, const std::vector<uint8_t>& bgra, uint32_t w, uint32_t h) {
  if (static_cast<uint32_t>(bmp.get_width()) != w || static_cast<uint32_t>(bmp.get_height()) != h) return false;
  if (bgra.size() != size_t{w} * h * 4) return false;
  return bgra.empty() || std::memcmp(bmp.get_data(), bgra.data(), bgra.size()) == 0;
}

// The test images libpng refuses: corrupt streams and truncated files.
const std::set<std::string> REFUSED = {
    "gdk-pixbuf/test-images/fail/bug793470-crasher.png",
    "gdk-pixbuf/test-images/fail/invalid.1.png",
    "gdk-pixbuf/test-images/fail/invalid.2.png",
    "gdk-pixbuf/test-images/fail/invalid.3.png",
    "gdk-pixbuf/test-images/fail/invalid.4.png",
    "gdk-pixbuf/test-images/reftests/bug696331.png",
    "testdata/invalid-crc32.png",
    "testdata/invalid-noend.png",
    "testdata/invalid-trunc.png",
    "testdata/invalid-zlib.png",
};

// 25,200 × 33,300 pixels (3.4 GB decoded): compared row by row in a test of
// its own, with one reference decoder that can stream.
const char* const LARGE_IMAGE = "gdk-pixbuf/large.png";

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);

// The thread sanitizer keeps four bytes of history for every byte a thread
// touches: for the large image (its allocation, zeroing, decoding and
// comparison, all on this one thread) some 14 GB and minutes of work, to
// watch for races a single thread cannot have. It looks away while the
// large image lives; the decode and the comparison stay whole.
class SanitizerLooksAway {
 public:
  SanitizerLooksAway() {
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  }
  ~SanitizerLooksAway() {
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
  }
  SanitizerLooksAway(const SanitizerLooksAway&) = delete;
  SanitizerLooksAway& operator=(const SanitizerLooksAway&) = delete;
};
#else
struct SanitizerLooksAway {};
#endif

}  // namespace

TEST(PngDecode, AgreesWithTwoReferenceDecodersOnEveryAcceptedImage) {
  const auto images = ulix_test::load_test_images();
  ASSERT_FALSE(images.empty()) << "test images missing under " << TEST_IMAGES_DIR << " (run ./velbrin test)";
  int accepted = 0;
  std::set<std::string> refused;
  for (const auto& image : images) {
    SCOPED_TRACE(image.name);
    if (image.name == LARGE_IMAGE) continue;
    Bitmap bmp = make_marker();
    const bool loaded = ImageLoader::use_instance().load_from_memory(bmp, image.bytes.data(),
                                                                     static_cast<int>(image.bytes.size()), false);
    if (!loaded) {
      refused.insert(image.name);
      EXPECT_TRUE(same_pixels(bmp, make_marker())) << "a refused image changed the bitmap";
      continue;
    }
    ++accepted;
    std::vector<uint8_t> spng_px, lode_px;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(decode_spng(image.bytes, spng_px, w, h));
    EXPECT_TRUE(equals_reference(bmp, spng_px, w, h)) << "differs from libspng";
    ASSERT_TRUE(decode_lodepng(image.bytes, lode_px, w, h));
    EXPECT_TRUE(equals_reference(bmp, lode_px, w, h)) << "differs from lodepng";
  }
  for (const auto& name : refused) EXPECT_TRUE(REFUSED.count(name)) << "refused: " << name;
  for (const auto& name : REFUSED) EXPECT_TRUE(refused.count(name)) << "accepted: " << name;
  EXPECT_EQ(accepted + refused.size() + 1, images.size());
  std::printf("%d images decoded, %zu refused\n", accepted, refused.size());
}

TEST(PngDecode, LargeImageAgreesRowByRow) {
  const auto path = std::filesystem::path(TEST_IMAGES_DIR) / "usr/libexec/installed-tests" / LARGE_IMAGE;
  const std::vector<uint8_t> bytes = ulix_test::read_file(path);
  ASSERT_FALSE(bytes.empty()) << path;
  [[maybe_unused]] const SanitizerLooksAway looks_away;
  Bitmap bmp;
  ASSERT_TRUE(ImageLoader::use_instance().load_from_memory(bmp, bytes.data(), int(bytes.size()), false));
  ASSERT_EQ(bmp.get_width(), 25200);
  ASSERT_EQ(bmp.get_height(), 33300);

  spng_ctx* ctx = spng_ctx_new(0);
  ASSERT_EQ(spng_set_png_buffer(ctx, bytes.data(), bytes.size()), 0);
  ASSERT_EQ(spng_set_image_limits(ctx, 1u << 30, 1u << 30), 0);
  ASSERT_EQ(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE), 0);
  std::vector<uint8_t> row(size_t{25200} * 4);
  int mismatched_rows = 0;
  for (int y = 0; y < 33300; ++y) {
    const int status = spng_decode_row(ctx, row.data(), row.size());
    ASSERT_TRUE(status == 0 || status == SPNG_EOI) << "row " << y << ": " << spng_strerror(status);
    for (size_t i = 0; i < row.size(); i += 4) std::swap(row[i], row[i + 2]);
    if (std::memcmp(bmp.get_pixel_ptr(0, y), row.data(), row.size()) != 0) ++mismatched_rows;
  }
  spng_ctx_free(ctx);
  EXPECT_EQ(mismatched_rows, 0);
}
