// Decoding a skin-sized PNG (500 × 350 RGBA, no gamma chunk) through the
// decoder beside libpng's simplified API on the same bytes, and
// premultiplying the decoded picture. Refusing tiny files that state a huge
// text chunk or a huge image, and a 1-bit huge image over random data that
// deflate's best ratio could make it of, with the largest allocation of the
// refusal ("largest_alloc", bytes, in the label).
#include <benchmark/benchmark.h>
#include <png.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/PngLoader.h"
#include "alloc_probe.h"

namespace {

constexpr int WIDTH = 500;
constexpr int HEIGHT = 350;

void append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A picture like a skin: gradients, a soft-edged shape over a transparent
// background, and a little grain.
const std::vector<uint8_t>& skin_png() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> rgba(size_t{WIDTH} * HEIGHT * 4);
    std::mt19937 rng(7);
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = 0; x < WIDTH; ++x) {
        uint8_t* p = &rgba[(size_t{uint32_t(y)} * WIDTH + x) * 4];
        const double dx = (x - WIDTH / 2.0) / (WIDTH / 2.2), dy = (y - HEIGHT / 2.0) / (HEIGHT / 2.2);
        const double d = std::sqrt(dx * dx + dy * dy);
        const int grain = int(rng() % 5);
        p[0] = uint8_t(40 + x * 150 / WIDTH + grain);
        p[1] = uint8_t(60 + y * 120 / HEIGHT + grain);
        p[2] = uint8_t(90 + (x + y) % 64);
        p[3] = uint8_t(d < 0.9 ? 255 : d < 1.0 ? 255 * (1.0 - d) / 0.1 : 0);
      }
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, WIDTH, HEIGHT, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < HEIGHT; ++y) png_write_row(png, &rgba[size_t{uint32_t(y)} * WIDTH * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return bytes;
}

void BM_PngLoader(benchmark::State& state) {
  const std::vector<uint8_t>& png = skin_png();
  for (auto _ : state) {
    nuv::ulix::Bitmap bmp;
    nuv::ulix::PngLoader::load_from_memory(bmp, png.data(), unsigned(png.size()));
    benchmark::DoNotOptimize(bmp.get_data());
  }
  state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK(BM_PngLoader);

// The baseline: libpng's simplified reading into B, G, R, A.
void BM_LibpngSimplified(benchmark::State& state) {
  const std::vector<uint8_t>& png = skin_png();
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK(BM_LibpngSimplified);

void BM_Premultiply(benchmark::State& state) {
  const std::vector<uint8_t>& png = skin_png();
  nuv::ulix::Bitmap bmp;
  nuv::ulix::PngLoader::load_from_memory(bmp, png.data(), unsigned(png.size()));
  for (auto _ : state) {
    bmp.premultiply();
    benchmark::DoNotOptimize(bmp.get_data());
  }
  state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK(BM_Premultiply);

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  std::vector<uint8_t> crc_data(type, type + 4);
  crc_data.insert(crc_data.end(), data.begin(), data.end());
  out.insert(out.end(), crc_data.begin(), crc_data.end());
  put32(out, uint32_t(crc32(0, crc_data.data(), uInt(crc_data.size()))));
}

std::vector<uint8_t> tiny_png(uint32_t side, bool text) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, side);
  put32(ihdr, side);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  put_chunk(out, "IHDR", ihdr);
  if (text) {
    // A text chunk stating 2^31 - 1 bytes, three of them there.
    put32(out, 0x7FFFFFFF);
    out.insert(out.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});
  } else {
    std::vector<uint8_t> idat(64);
    uLongf size = uLongf(idat.size());
    const std::vector<uint8_t> zeros(8, 0);
    compress(idat.data(), &size, zeros.data(), uLong(zeros.size()));
    idat.resize(size);
    put_chunk(out, "IDAT", idat);
    put_chunk(out, "IEND", {});
  }
  return out;
}

// A 32767 × 32767 1-bit grey image over 140,000 random bytes of image data.
std::vector<uint8_t> noise_png() {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, 32767);
  put32(ihdr, 32767);
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
  put_chunk(out, "IHDR", ihdr);
  std::mt19937 rng(55);
  std::vector<uint8_t> idat(140000);
  for (uint8_t& b : idat) b = uint8_t(rng());
  put_chunk(out, "IDAT", idat);
  put_chunk(out, "IEND", {});
  return out;
}

// 0: a 1 × 1 image with a text chunk of 2^31 - 1 bytes (44 bytes);
// 1: a 32767 × 32767 image over 8 bytes of image data (68 bytes);
// 2: a 32767 × 32767 1-bit image over 140,000 random bytes.
void BM_RefuseTinyPng(benchmark::State& state) {
  const std::vector<uint8_t> png = state.range(0) == 0   ? tiny_png(1, true)
                                   : state.range(0) == 1 ? tiny_png(32767, false)
                                                         : noise_png();
  size_t largest = 0;
  int refused = 0;
  size_t libpng_largest = 0;
  for (auto _ : state) {
    ulix_test::AllocProbe probe;
    nuv::ulix::Bitmap bmp;
    try {
      nuv::ulix::PngLoader::load_from_memory(bmp, png.data(), unsigned(png.size()));
    } catch (const std::exception&) {
      ++refused;
    }
    libpng_largest = std::max(libpng_largest, nuv::ulix::PngLoader::get_largest_libpng_request());
    largest = std::max(largest, probe.largest());
  }
  largest = std::max(largest, libpng_largest);
  // A label, not counters: every run of a program must carry the same
  // counters in the CSV report.
  const char* what = state.range(0) == 0   ? "text chunk of 2 GB in "
                     : state.range(0) == 1 ? "32767 x 32767 image in "
                                           : "32767 x 32767 1-bit image over random data in ";
  state.SetLabel(what + std::to_string(png.size()) + " bytes: largest_alloc " + std::to_string(largest) +
                 (refused == state.iterations() ? ", refused" : ", NOT refused"));
}
BENCHMARK(BM_RefuseTinyPng)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
