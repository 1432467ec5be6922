// Decoding a skin-sized PNG (500 × 350 RGBA, no gamma chunk) through the
// decoder beside libpng's simplified API on the same bytes, and
// premultiplying the decoded picture.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/PngLoader.h"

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

}  // namespace

BENCHMARK_MAIN();
