// The image loader's entry points: the decoder's small cases as one table,
// huge headers refused before their pixels are asked for, bitmaps made only
// for image data that fills them, and images found among the program's
// resources, as files and in search folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

#include "alloc_probe.h"
#include "log_capture.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"
#include "nuv/ulix/PngLoader.h"
#include "test_images.h"

namespace fs = std::filesystem;
using nuv::ulix::Bitmap;
using nuv::ulix::ImageLoader;
using nuv::ulix::PixArgb;
using nuv::ulix::PngLoader;

namespace {

Bitmap make_marker() {
  Bitmap b;
  b.resize(2, 2);
  for (int i = 0; i < 4; ++i) *b.get_pixel_ptr(i) = PixArgb{uint8_t(7 * i), 1, 2, 3};
  return b;
}

bool is_marker(const Bitmap& b) {
  const Bitmap m = make_marker();
  return b.get_width() == 2 && b.get_height() == 2 &&
         std::memcmp(b.get_data(), m.get_data(), 4 * sizeof(PixArgb)) == 0;
}

// A 3 × 2 RGBA image with a known pattern.
std::vector<uint8_t> small_png() {
  std::vector<uint8_t> raw;
  for (int y = 0; y < 2; ++y) {
    raw.push_back(0);
    for (int x = 0; x < 3; ++x) raw.insert(raw.end(), {uint8_t(10 * x), uint8_t(100 + y), 50, uint8_t(255 - x)});
  }
  return ulix_test::make_png({{"IHDR", ulix_test::ihdr(3, 2, 8, 6)}, {"IDAT", ulix_test::deflate(raw)}, {"IEND", {}}});
}

fs::path world() { return fs::path(std::getenv("VELBRIN_WORLD")); }

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

enum class Expect { REFUSED, THROWS, DECODES };

// The largest block the last load asked for, of operator new or of libpng
// and zlib: whatever the loader sizes by the image is one or the other.
size_t largest_allocation(const ulix_test::AllocProbe& probe) {
  return std::max(probe.largest(), PngLoader::get_largest_libpng_request());
}

// A 1-bit grey pattern, white where the pixel is set.
bool is_set(uint32_t x, uint32_t y) { return (x * 7 + y * 3) % 11 < 5; }

// The image data of a 1-bit grey image of the pattern, before deflate:
// rows of packed bits, each after a filter byte (`filter`, 0 for none),
// in the seven passes of Adam7 when interlaced.
std::vector<uint8_t> raw_1bit(uint32_t width, uint32_t height, bool interlaced, uint8_t filter = 0) {
  const uint32_t x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
  const uint32_t y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  std::vector<uint8_t> raw;
  for (int p = interlaced ? 0 : 6; p < 7; ++p) {
    const uint32_t sx = interlaced ? x0[p] : 0, step_x = interlaced ? dx[p] : 1;
    const uint32_t sy = interlaced ? y0[p] : 0, step_y = interlaced ? dy[p] : 1;
    if (sx >= width || sy >= height) continue;  // an empty pass has no rows
    for (uint32_t y = sy; y < height; y += step_y) {
      raw.push_back(filter);
      int bit = 7;
      for (uint32_t x = sx; x < width; x += step_x) {
        if (bit == 7) raw.push_back(0);
        raw.back() |= uint8_t(is_set(x, y) << bit);
        bit = bit ? bit - 1 : 7;
      }
    }
  }
  return raw;
}

std::vector<uint8_t> png_1bit(uint32_t width, uint32_t height, bool interlaced,
                              const std::vector<uint8_t>& image_data) {
  std::vector<uint8_t> header = ulix_test::ihdr(width, height, 1, 0);
  header[12] = uint8_t(interlaced);
  return ulix_test::make_png({{"IHDR", header}, {"IDAT", image_data}, {"IEND", {}}});
}

}  // namespace

TEST(PngLoader, SmallCases) {
  const std::vector<uint8_t> good = small_png();
  const std::vector<uint8_t> signature(good.begin(), good.begin() + 8);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    Expect expect;
  } cases[] = {
      {"empty buffer", {}, Expect::REFUSED},
      {"another format", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, Expect::REFUSED},
      {"one wrong signature byte", [&] { auto b = good; b[3] = 'g'; return b; }(), Expect::REFUSED},
      {"start of the signature only", {0x89, 'P', 'N'}, Expect::THROWS},  // "Read Error !" inside libpng
      {"signature only", signature, Expect::THROWS},
      {"cut inside the image data", {good.begin(), good.end() - 20}, Expect::THROWS},
      {"without its end chunk", {good.begin(), good.end() - 12}, Expect::THROWS},
      {"broken header checksum", [&] { auto b = good; b[29] ^= 1; return b; }(), Expect::THROWS},
      {"zero width", ulix_test::make_png({{"IHDR", ulix_test::ihdr(0, 1, 8, 6)}, {"IEND", {}}}), Expect::THROWS},
      {"a whole image", good, Expect::DECODES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap direct = make_marker();
    switch (c.expect) {
      case Expect::REFUSED:
        EXPECT_FALSE(PngLoader::load_from_memory(direct, c.bytes.data(), unsigned(c.bytes.size())));
        break;
      case Expect::THROWS:
        try {
          PngLoader::load_from_memory(direct, c.bytes.data(), unsigned(c.bytes.size()));
          ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "PngLoader::init_png : setjmp fails");
        }
        break;
      case Expect::DECODES:
        EXPECT_TRUE(PngLoader::load_from_memory(direct, c.bytes.data(), unsigned(c.bytes.size())));
        break;
    }
    if (c.expect != Expect::DECODES) {
      EXPECT_TRUE(is_marker(direct));
    }

    // Through the image loader nothing throws, and a failure leaves the bitmap.
    Bitmap loaded = make_marker();
    const bool ok = ImageLoader::use_instance().load_from_memory(loaded, c.bytes.data(), int(c.bytes.size()), false);
    EXPECT_EQ(ok, c.expect == Expect::DECODES);
    if (!ok) {
      EXPECT_TRUE(is_marker(loaded));
    }

    // From a file: the same answers, except that the signature is read first.
    const fs::path file = world() / "case.png";
    write_file(file, c.bytes);
    Bitmap from_file = make_marker();
    if (c.expect == Expect::THROWS && c.bytes.size() >= 8) {
      EXPECT_THROW(PngLoader::load_from_file(from_file, file.string()), std::runtime_error);
    } else {
      // A file of fewer than 8 bytes is no PNG.
      EXPECT_EQ(PngLoader::load_from_file(from_file, file.string()), c.expect == Expect::DECODES);
    }
    if (c.expect == Expect::DECODES) {
      ASSERT_EQ(from_file.get_width(), 3);
      EXPECT_EQ(std::memcmp(from_file.get_data(), direct.get_data(), 6 * sizeof(PixArgb)), 0);
      Bitmap from_vector;
      EXPECT_TRUE(PngLoader::load_from_vector(from_vector, c.bytes));
      EXPECT_EQ(std::memcmp(from_vector.get_data(), direct.get_data(), 6 * sizeof(PixArgb)), 0);
    } else {
      EXPECT_TRUE(is_marker(from_file));
    }
  }
  Bitmap none = make_marker();
  EXPECT_FALSE(PngLoader::load_from_file(none, (world() / "missing.png").string()));
  EXPECT_FALSE(ImageLoader::use_instance().load_from_memory(none, good.data(), -1, false));
  EXPECT_TRUE(is_marker(none));

  // What the pixels hold: B, G, R, A with straight alpha, or premultiplied.
  Bitmap px;
  ASSERT_TRUE(ImageLoader::use_instance().load_from_memory(px, good.data(), int(good.size()), false));
  EXPECT_EQ(*px.get_pixel_ptr(2, 1), (PixArgb{50, 101, 20, 253}));
  ASSERT_TRUE(ImageLoader::use_instance().load_from_memory(px, good.data(), int(good.size()), true));
  EXPECT_EQ(*px.get_pixel_ptr(2, 1), (PixArgb{49, 99, 19, 253}));
}

TEST(PngLoader, HugeHeadersAreRefusedWithoutAllocating) {
  const struct {
    uint32_t width, height;
  } cases[] = {
      {65536, 65536},     // 2^32 pixels: 0 in 32 bits
      {0x7FFFFFFF, 1},    // the largest width a PNG may state
      {1, 1u << 30},
      {32768, 32768},     // exactly 2^30
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> png = ulix_test::make_png(
        {{"IHDR", ulix_test::ihdr(c.width, c.height, 8, 6)}, {"IDAT", ulix_test::deflate({0, 0, 0, 0, 0})}, {"IEND", {}}});
    ulix_test::AllocProbe probe;
    Bitmap direct = make_marker();
    EXPECT_ANY_THROW(PngLoader::load_from_memory(direct, png.data(), unsigned(png.size())));
    EXPECT_TRUE(is_marker(direct));
    Bitmap loaded = make_marker();
    EXPECT_FALSE(ImageLoader::use_instance().load_from_memory(loaded, png.data(), int(png.size()), true));
    EXPECT_TRUE(is_marker(loaded));
    EXPECT_LT(probe.largest(), size_t{1} << 20);
  }
  // 2^30 pixels and more are an allocation failure.
  const std::vector<uint8_t> square = ulix_test::make_png(
      {{"IHDR", ulix_test::ihdr(65536, 65536, 8, 6)}, {"IDAT", ulix_test::deflate({0, 0, 0, 0, 0})}, {"IEND", {}}});
  Bitmap b;
  EXPECT_THROW(PngLoader::load_from_memory(b, square.data(), unsigned(square.size())), std::bad_alloc);
}

// Files of a few dozen bytes (beside this test, and seeds of the fuzz test)
// stating a text chunk of 2^31 - 1 bytes, or a 32767 × 32767 image over a
// few bytes of image data: refused as corrupt streams before anything of
// the stated size is asked for, from memory and from a file.
TEST(PngLoader, TinyFilesStatingHugeChunksOrImagesAreRefusedWithoutAllocating) {
  for (const char* name : {"text_chunk_2g.png", "header_32767_square.png"}) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(DATA_DIR) / name;
    const std::vector<uint8_t> png = ulix_test::read_file(path);
    ASSERT_LT(png.size(), 100u);
    ulix_test::AllocProbe probe;
    Bitmap direct = make_marker();
    EXPECT_THROW(PngLoader::load_from_memory(direct, png.data(), unsigned(png.size())), std::runtime_error);
    EXPECT_TRUE(is_marker(direct));
    EXPECT_LT(PngLoader::get_largest_libpng_request(), size_t{1} << 20);
    Bitmap from_file = make_marker();
    EXPECT_THROW(PngLoader::load_from_file(from_file, path.string()), std::runtime_error);
    EXPECT_TRUE(is_marker(from_file));
    // libpng's own state and zlib's window: far below the stated sizes.
    EXPECT_LT(PngLoader::get_largest_libpng_request(), size_t{1} << 20);
    EXPECT_LT(probe.largest(), size_t{1} << 20);
  }
}

// A 1-bit image makes 32 bitmap bytes of each byte of image data, so a
// file of 140,000 bytes can state a 32767 × 32767 image (4.3 GB of bitmap)
// within deflate's best ratio. A bitmap that large is made only once the
// image data has been inflated through and fills it: image data that does
// not is refused having cost no more than zlib's window, from memory and
// from a file found by name. The smaller images state 16 MB of bitmap.
TEST(PngLoader, ImageDataThatDoesNotFillItsBitmapIsRefusedBeforeTheBitmapIsMade) {
  std::mt19937 random(55);
  std::vector<uint8_t> noise(140000);
  for (uint8_t& b : noise) b = uint8_t(random());
  std::vector<uint8_t> half_the_rows = raw_1bit(2048, 2048, false);
  half_the_rows.resize(half_the_rows.size() / 2);
  std::vector<uint8_t> unknown_filter = raw_1bit(2048, 2048, false);
  unknown_filter[1000 * 257] = 5;
  std::vector<uint8_t> without_last_row = raw_1bit(2048, 2048, true);
  without_last_row.resize(without_last_row.size() - 257);
  // The image data split in two chunks, the first with its checksum broken.
  const std::vector<uint8_t> whole = ulix_test::deflate(raw_1bit(2048, 2048, false));
  std::vector<uint8_t> broken_checksum = ulix_test::make_png(
      {{"IHDR", ulix_test::ihdr(2048, 2048, 1, 0)},
       {"IDAT", {whole.begin(), whole.begin() + 100}},
       {"IDAT", {whole.begin() + 100, whole.end()}},
       {"IEND", {}}});
  broken_checksum[8 + 25 + 8 + 100] ^= 1;

  const struct {
    const char* what;
    std::vector<uint8_t> png;
  } cases[] = {
      {"32767 x 32767, 1 bit, random image data",
       ulix_test::make_png({{"IHDR", ulix_test::ihdr(32767, 32767, 1, 0)}, {"IDAT", noise}, {"IEND", {}}})},
      {"the stream ends after half the rows", png_1bit(2048, 2048, false, ulix_test::deflate(half_the_rows))},
      {"a row with an unknown filter", png_1bit(2048, 2048, false, ulix_test::deflate(unknown_filter))},
      {"interlaced, the stream ends before the last row",
       png_1bit(2048, 2048, true, ulix_test::deflate(without_last_row))},
      {"an image data chunk with a broken checksum", broken_checksum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ulix_test::AllocProbe probe;
      Bitmap direct = make_marker();
      EXPECT_THROW(PngLoader::load_from_memory(direct, c.png.data(), unsigned(c.png.size())), std::runtime_error);
      EXPECT_LT(largest_allocation(probe), size_t{1} << 20);
      EXPECT_TRUE(is_marker(direct));
    }
    const fs::path path = world() / "data_short_of_its_image.png";
    write_file(path, c.png);
    ulix_test::AllocProbe probe;
    Bitmap by_name = make_marker();
    EXPECT_FALSE(ImageLoader::use_instance().load(by_name, path.string(), true));
    EXPECT_LT(largest_allocation(probe), size_t{1} << 20);
    EXPECT_TRUE(is_marker(by_name));
  }
}

// The same images whole, 1-bit as the smallest pixels, decode to their
// pattern: small ones whose bitmap is made at once and larger ones whose
// data is inflated through first, interlaced or not (a column or a row
// leaves passes without pixels), from memory and from a file.
TEST(PngLoader, OneBitImagesDecodeWhateverTheirBitmapCostsBesideTheirData) {
  const struct {
    uint32_t width, height;
    bool interlaced;
  } cases[] = {{13, 13, false}, {13, 13, true}, {2048, 2048, false}, {2048, 2048, true}, {1, 3000, true},
               {3000, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.interlaced ? " interlaced" : ""));
    const std::vector<uint8_t> png =
        png_1bit(c.width, c.height, c.interlaced, ulix_test::deflate(raw_1bit(c.width, c.height, c.interlaced)));
    const fs::path path = world() / "one_bit.png";
    write_file(path, png);
    Bitmap from_memory, from_file;
    ASSERT_TRUE(PngLoader::load_from_memory(from_memory, png.data(), unsigned(png.size())));
    ASSERT_TRUE(PngLoader::load_from_file(from_file, path.string()));
    for (const Bitmap* b : {&from_memory, &from_file}) {
      ASSERT_EQ(b->get_width(), int(c.width));
      ASSERT_EQ(b->get_height(), int(c.height));
      int wrong = 0;
      for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) {
          const uint8_t v = is_set(x, y) ? 255 : 0;
          wrong += *b->get_pixel_ptr(int(x), int(y)) != PixArgb{v, v, v, 255};
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The bound on a header is deflate's own: the most compressible image zlib
// can make (all zeros at its best level) still decodes, as does an
// interlaced one, with its text chunks and the like passed over.
TEST(PngLoader, ImagesAtDeflatesBestRatioStillDecode) {
  for (const int interlace : {0, 1}) {
    SCOPED_TRACE(interlace ? "interlaced" : "not interlaced");
    const uint32_t side = 1024;
    std::vector<uint8_t> raw;
    if (interlace) {
      // Adam7: each pass's rows of its own width, each with a filter byte.
      const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
      const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
      for (int p = 0; p < 7; ++p) {
        const size_t w = (side - x0[p] + dx[p] - 1) / dx[p], h = (side - y0[p] + dy[p] - 1) / dy[p];
        raw.resize(raw.size() + h * (1 + w * 4));
      }
    } else {
      raw.assign(size_t{side} * (1 + side * 4), 0);
    }
    std::vector<uint8_t> header = ulix_test::ihdr(side, side, 8, 6);
    header[12] = uint8_t(interlace);
    std::vector<uint8_t> text(300, 'x');
    text[5] = 0;
    const std::vector<uint8_t> idat = ulix_test::deflate(raw);
    EXPECT_GT(raw.size(), idat.size() * 1020);
    const std::vector<uint8_t> png =
        ulix_test::make_png({{"IHDR", header}, {"tEXt", text}, {"IDAT", idat}, {"IEND", {}}});
    Bitmap b;
    ASSERT_TRUE(PngLoader::load_from_memory(b, png.data(), unsigned(png.size())));
    EXPECT_EQ(b.get_width(), int(side));
    EXPECT_TRUE(b.is_fully_transparent());
  }
}

// libpng's messages go to the log, none to standard error: a text chunk
// with a broken checksum is passed over with a warning, a broken header
// fails with an error.
TEST(PngLoader, LibpngMessagesGoToTheLogNotToStandardError) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < 2; ++y) raw.insert(raw.end(), {0, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255});
  std::vector<uint8_t> text_crc = ulix_test::make_png({{"IHDR", ulix_test::ihdr(3, 2, 8, 6)},
                                                        {"tEXt", {'k', 0, 'v'}},
                                                        {"IDAT", ulix_test::deflate(raw)},
                                                        {"IEND", {}}});
  text_crc[8 + 25 + 8 + 3] ^= 1;
  std::vector<uint8_t> header_crc = small_png();
  header_crc[29] ^= 1;

  const fs::path err = world() / "stderr.txt";
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, 2);
  close(file);
  testsupport::LogCapture logs;
  Bitmap decoded;
  const bool loaded = PngLoader::load_from_memory(decoded, text_crc.data(), unsigned(text_crc.size()));
  Bitmap refused;
  EXPECT_THROW(PngLoader::load_from_memory(refused, header_crc.data(), unsigned(header_crc.size())),
               std::runtime_error);
  const std::vector<testsupport::LoggedEntry> entries = logs.entries();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);

  EXPECT_TRUE(loaded);
  EXPECT_EQ(decoded.get_width(), 3);
  EXPECT_EQ(ulix_test::read_file(err).size(), 0u);
  int warnings = 0, errors = 0;
  for (const auto& e : entries) {
    if (e.message.find("libpng") == std::string::npos) continue;
    warnings += e.level == 3 && e.message.find("CRC") != std::string::npos;
    errors += e.level == 2;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(errors, 1);
}

TEST(ImageLoader, ResourcesFirstThenFilesThenSearchFolders) {
  const fs::path old_dir = fs::current_path();
  fs::current_path(world());
  ImageLoader& loader = ImageLoader::use_instance();

  // The resource "NUV.NEXT.ON.PNG" of this program, found by a lower-case name.
  Bitmap b;
  ASSERT_TRUE(loader.load(b, "nuv.next.on.png", false));
  ASSERT_EQ(b.get_width(), 6);
  ASSERT_EQ(b.get_height(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const PixArgb want{200, uint8_t(y >= 2 ? 255 : 0), uint8_t(x < 3 ? 255 : 0), uint8_t((x + y) % 2 ? 128 : 255)};
      EXPECT_EQ(*b.get_pixel_ptr(x, y), want) << x << ", " << y;
    }

  // A file of that name does not hide the resource; other files are found.
  write_file("nuv.next.on.png", small_png());
  write_file("only_a_file.png", small_png());
  Bitmap c;
  ASSERT_TRUE(loader.load(c, "NUV.Next.On.png", true));
  EXPECT_EQ(c.get_width(), 6);
  EXPECT_EQ(*c.get_pixel_ptr(1, 0), (PixArgb{100, 0, 127, 128}));  // premultiplied
  ASSERT_TRUE(loader.load(c, "only_a_file.png", false));
  EXPECT_EQ(c.get_width(), 3);

  // A missing name answers false and leaves the bitmap.
  Bitmap d = make_marker();
  EXPECT_FALSE(loader.load(d, "nuv.missing.png", false));
  EXPECT_TRUE(is_marker(d));
  // A file that is not a PNG, and a corrupt one, the same.
  write_file("not_png.png", {'t', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e'});
  auto corrupt = small_png();
  corrupt.resize(corrupt.size() - 20);
  write_file("corrupt.png", corrupt);
  EXPECT_FALSE(loader.load(d, "not_png.png", false));
  EXPECT_FALSE(loader.load(d, "corrupt.png", false));
  EXPECT_TRUE(is_marker(d));

  // A registered folder is tried after the plain name, joined as given.
  fs::create_directories("skin");
  write_file("skin/in_folder.png", small_png());
  EXPECT_FALSE(loader.load(d, "in_folder.png", false));
  loader.add_search_folder((world() / "skin/").string());
  EXPECT_TRUE(loader.load(d, "in_folder.png", false));
  EXPECT_EQ(d.get_width(), 3);

  fs::current_path(old_dir);
}
