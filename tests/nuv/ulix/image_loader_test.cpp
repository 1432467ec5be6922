// The image loader's entry points: the decoder's small cases as one table,
// huge headers refused before their pixels are asked for, and images found
// among the program's resources, as files and in search folders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "alloc_probe.h"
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
