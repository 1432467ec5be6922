// Cost per pixel of the picture operations a repaint is made of, over one
// 128 x 128 tile (the editor's buffer), beside memcpy of the same pixels.
// Items processed are pixels: the report's items/s is the pixel rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pengui/PicDataFactory.h"
#include "pengui/PicDataInterface.h"
#include "pengui/RenderingBufferMemory.h"

namespace {

constexpr int kTile = 128;

// A 128 x 128 APIC resource: 8-bit with a 256-entry palette, with or without
// alpha (a soft ramp, so most pixels blend).
std::vector<uint8_t> make_picture(bool alpha) {
  const int32_t w = kTile, h = kTile, npal = 256;
  const int32_t fields[9] = {1, 36, alpha ? 1 : 0, 8, w, h, npal, 36 + 4 * npal, 36};
  std::vector<uint8_t> out(36);
  for (int i = 0; i < 9; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = uint8_t(uint32_t(fields[i]) >> (8 * b));
  for (int i = 0; i < npal; ++i) {
    const uint8_t entry[4] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    out.insert(out.end(), entry, entry + 4);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      out.push_back(uint8_t(x ^ y));
      if (alpha) out.push_back(uint8_t((x + y) % 254 + 1));
    }
  return out;
}

struct Fixture {
  std::vector<uint8_t> bytes;
  std::unique_ptr<pengui::PicDataInterface> pic;
  pengui::RenderingBufferMemory buffer{pengui::Point(kTile, kTile)};
  explicit Fixture(bool alpha) : bytes(make_picture(alpha)) {
    pic.reset(pengui::PicDataFactory::create_from_memory(bytes.data(), bytes.size()));
    buffer.fill(0x00404040);
  }
};

const pengui::Rect kWhole(0, 0, kTile, kTile);

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> src(kTile * kTile, 0x00123456), dst(kTile * kTile);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * 4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
}
BENCHMARK(BM_Memcpy);

void BM_OpaquePaletteCopy(benchmark::State& state) {
  Fixture f(false);
  for (auto _ : state) {
    f.pic->copy(kWhole, f.buffer, kWhole);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
}
BENCHMARK(BM_OpaquePaletteCopy);

void BM_AlphaCopy(benchmark::State& state) {
  Fixture f(true);
  for (auto _ : state) {
    f.pic->copy(kWhole, f.buffer, kWhole);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
}
BENCHMARK(BM_AlphaCopy);

void BM_SubPixelCopy(benchmark::State& state) {
  Fixture f(true);
  for (auto _ : state) {
    f.pic->copy_at(0.3f, 0.6f, pengui::Point(kTile, kTile), f.buffer, kWhole);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
}
BENCHMARK(BM_SubPixelCopy);

void BM_RotatedCopy(benchmark::State& state) {
  Fixture f(true);
  // Turned about the tile's centre: the bounding box covers the whole tile.
  const float angle = 0.7f;
  for (auto _ : state) {
    f.pic->copy_rotated(-20.0f, 40.0f, pengui::Point(kTile, kTile), angle, f.buffer, kWhole);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTile * kTile);
}
BENCHMARK(BM_RotatedCopy);

}  // namespace

BENCHMARK_MAIN();
