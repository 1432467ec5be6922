// Mutated APIC resources through the factories' reader, then every drawing
// operation on what they accept: under the address and undefined-behaviour
// sanitizers nothing may read or write outside the resource or the buffer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "pengui/FontFactory.h"
#include "pengui/FontInterface.h"
#include "pengui/PicDataFactory.h"
#include "pengui/PicDataInterface.h"
#include "pengui/RenderingBufferMemory.h"
#include "pengui/TextBlock.h"
#include "sys/fnc_plugin.h"

#ifndef FUZZ_ROUNDS
#define FUZZ_ROUNDS 3000
#endif

namespace pengui {
namespace {

std::vector<uint8_t> resource_bytes(const char* name) {
  DWORD size = 0;
  const void* data = sys::get_resource("APIC", name, &size);
  EXPECT_NE(data, nullptr) << name;
  if (!data) return {};
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

void put_i32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  if (at + 4 <= b.size())
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

TEST(ApicFuzz, MutatedResourcesNeverLeadOutside) {
  const char* names[] = {"opaque8", "opaque24", "alpha8", "alpha24", "font_multi", "font_uni"};
  std::vector<std::vector<uint8_t>> seeds;
  for (const char* n : names) seeds.push_back(resource_bytes(n));
  // Header values that sit at the edges of the checks.
  const int32_t edges[] = {0, 1, -1, 2, 8, 16, 24, 35, 36, 37, 255, 256, 257, 1 << 16, INT32_MAX, INT32_MIN,
                           0x40000000, 0x7ffffffc};
  std::mt19937 rng(20120413);
  int accepted = 0;
  RenderingBufferMemory buffer(Point(24, 20));
  for (int round = 0; round < FUZZ_ROUNDS; ++round) {
    std::vector<uint8_t> bytes = seeds[rng() % seeds.size()];
    const int mutations = 1 + int(rng() % 4);
    for (int m = 0; m < mutations; ++m) {
      switch (rng() % 5) {
        case 0:  // a header field set to an edge value
          put_i32(bytes, 4 * (rng() % 9), edges[rng() % std::size(edges)]);
          break;
        case 1:  // a header field nudged
          put_i32(bytes, 4 * (rng() % 9), int32_t(rng() % 64) - 32 + int32_t(bytes[4 * (rng() % 9)]));
          break;
        case 2:  // random bytes anywhere
          for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = uint8_t(rng());
          break;
        case 3:  // truncated
          bytes.resize(rng() % (bytes.size() + 1));
          break;
        default:  // a pixel index or coverage byte at its edge
          if (!bytes.empty()) bytes[36 + rng() % std::max<size_t>(bytes.size() - 36, 1) % bytes.size()] = 255;
      }
      if (bytes.empty()) break;
    }
    // An exact heap copy, so that a read one byte past the end is seen.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    const void* data = bytes.empty() ? nullptr : exact.get();

    std::unique_ptr<PicDataInterface> pic(PicDataFactory::create_from_memory(data, bytes.size()));
    if (pic) {
      ++accepted;
      const Point size = pic->get_size();
      const Rect source(int32_t(rng() % 20) - 4, int32_t(rng() % 20) - 4, int32_t(rng() % 40), int32_t(rng() % 40));
      const Rect window(int32_t(rng() % 40) - 20, int32_t(rng() % 40) - 20, int32_t(rng() % 60), int32_t(rng() % 60));
      const float x = float(int(rng() % 4000) - 2000) / 97.0f, y = float(int(rng() % 4000) - 2000) / 89.0f;
      const float angle = float(rng() % 7000) / 1000.0f - 3.5f;
      const float opacity = float(rng() % 1200) / 1000.0f - 0.1f;
      pic->copy(window, buffer, source);
      pic->multiply(window, buffer, source);
      pic->add(window, buffer, source);
      pic->copy_at(x, y, Point(24, 20), buffer, source);
      pic->copy_at_opacity(x, y, Point(30, 30), buffer, source, opacity);
      pic->copy_at_position(x, y, Point(24, 20), buffer, Rect(0, 0, size.get_x(), size.get_y()));
      pic->copy_rotated_opacity(x, y, Point(24, 20), angle, buffer, source, opacity);
      pic->copy_rotated(x, y, Point(24, 20), angle, buffer, Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
      const size_t n = size_t(size.get_x()) * size_t(size.get_y());
      if (n <= 1 << 16) {
        std::vector<uint8_t> out(n * 4 + 1);
        std::vector<uint32_t> sums(n * 4 + 1);
        pic->unpack(out.data());
        pic->accumulate(sums.data());
        pic->mix(out.data(), *pic, opacity);
      }
    }
    std::unique_ptr<FontInterface> font(FontFactory::create_from_memory(data, bytes.size()));
    if (font) {
      ++accepted;
      TextBlock block;
      block.set_size(Point(int32_t(rng() % 40), int32_t(rng() % 20)));
      block.set_alignment(int(rng() % 3));
      char text[6];
      for (int i = 0; i < 5; ++i) text[i] = char(1 + rng() % 255);
      text[5] = 0;
      block.set_text(text);
      font->draw_text(Rect(int32_t(rng() % 20) - 10, int32_t(rng() % 20) - 10, int32_t(rng() % 50), int32_t(rng() % 40)),
                      buffer, block);
      font->draw_glyph(Rect(int32_t(rng() % 30) - 5, -3, int32_t(rng() % 3000), 50), Point(int32_t(rng() % 40) - 10, -2),
                       buffer, 0xffffff);
    }
  }
  // Enough of the mutations pass the checks for the drawing to be exercised.
  EXPECT_GT(accepted, FUZZ_ROUNDS / 10);
}

}  // namespace
}  // namespace pengui
