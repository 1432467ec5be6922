// One 500 × 350 installer page drawn through DirectXContext on the software
// Direct3D 9 device and presented: a white clear, a full-size background
// picture, six nine-cell buttons, a progress bar and 300 glyph-sized image
// quads standing in for text. The goal is 4 ms a frame. The counter
// "allocations" counts operator new calls per frame after warm-up (save,
// restore and drawing allocate nothing once their arrays have grown).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/directx/DirectXContext.h"
#include "nuv/ulix/directx/DirectXEngine.h"
#include "nuv/ulix/directx/Image.h"
#include "nuv/ulix/directx/SprungImage.h"
#include "counting_new.h"

namespace {

using nuv::ulix::Bitmap;
using nuv::ulix::Color;
using nuv::ulix::DirectXContext;
using nuv::ulix::DirectXEngine;
using nuv::ulix::Image;
using nuv::ulix::PixArgb;
using nuv::ulix::SprungImage;
using nuv::wexa::Point;
using nuv::wexa::Quad;
using nuv::wexa::Rect;
using nuv::wexa::Size;

constexpr int kWidth = 500;
constexpr int kHeight = 350;

LRESULT CALLBACK plain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A premultiplied picture with some structure and, when `alpha` < 255, a
// translucent inside.
Bitmap picture(int width, int height, uint8_t alpha) {
  Bitmap b;
  b.resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
      const uint8_t a = edge ? 255 : alpha;
      const auto scale = [a](int v) { return uint8_t(v * a / 255); };
      *b.get_pixel_ptr(x, y) = PixArgb{scale(x * 255 / width), scale(y * 255 / height), scale(128), a};
    }
  return b;
}

class Page {
 public:
  Page() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"DirectXBench";
    RegisterClassExW(&wc);
    _hwnd = CreateWindowExW(0, u"DirectXBench", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                            nullptr, nullptr, nullptr);
    _engine = std::make_unique<DirectXEngine>(_hwnd);
    _gc = std::make_unique<DirectXContext>(_engine.get());
    _gc->set_size(Size(kWidth, kHeight));
    _background = Image(*_gc, picture(kWidth, kHeight, 255), 0, 0, 1);
    _button = SprungImage(*_gc, picture(48, 24, 200), Rect(8, 8, 32, 8), 0, 0, 1);
    _bar = SprungImage(*_gc, picture(32, 16, 255), Rect(6, 6, 20, 4), 1, 0, 0);
    for (int i = 0; i < 8; ++i) _glyphs.emplace_back(*_gc, picture(7 + i % 3, 12, 180), 0, 0, 1);
  }
  ~Page() {
    _glyphs.clear();
    _background = Image();
    _button = SprungImage();
    _bar = SprungImage();
    _gc.reset();
    _engine.reset();
    DestroyWindow(_hwnd);
  }

  void draw(bool present) {
    if (!_engine->begin()) return;
    DirectXContext& gc = *_gc;
    gc.init_clip(Rect(0, 0, kWidth, kHeight));
    gc.set_clear_color(Color(1.f, 1.f, 1.f, 1.f));
    gc.clear();
    gc.draw_image_point(_background, Point(0, 0));
    for (int i = 0; i < 6; ++i) {
      gc.save();
      gc.translate(20.f + 78 * i, 300);
      gc.draw_sprung_image(_button, Rect(0, 0, 70, 30));
      gc.restore();
    }
    gc.save();
    gc.clip(Rect(40, 250, 420, 20));
    gc.draw_sprung_image(_bar, Rect(40, 250, 420, 16));
    gc.set_fill_color(Color(0.5f, 0.2f, 0.6f, 1.f));
    gc.fill_rect(Rect(46, 256, 250, 4));
    gc.restore();
    const Color ink(1.f, 0.1f, 0.1f, 0.1f);
    for (int i = 0; i < 300; ++i) {
      const Image& glyph = _glyphs[i % _glyphs.size()];
      const float x = 30.f + float(i % 50) * 8.5f;
      const float y = 40.f + float(i / 50) * 30.f;
      gc.draw_image_quad_color(glyph, Quad(Rect(x, y, float(glyph.get_width()), 12)), Quad(glyph), ink);
    }
    _engine->end();
    if (present) _engine->present();
  }

 private:
  HWND _hwnd = nullptr;
  std::unique_ptr<DirectXEngine> _engine;
  std::unique_ptr<DirectXContext> _gc;
  Image _background;
  SprungImage _button;
  SprungImage _bar;
  std::vector<Image> _glyphs;
};

void BM_InstallerPageFrame(benchmark::State& state) {
  Page page;
  page.draw(true);  // warm-up: the vertex arrays and the state stack grow
  long allocations = 0;
  for (auto _ : state) {
    const long before = testsupport::allocation_count();
    page.draw(true);
    allocations += testsupport::allocation_count() - before;
  }
  state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InstallerPageFrame)->Unit(benchmark::kMillisecond);

void BM_InstallerPageDrawOnly(benchmark::State& state) {
  Page page;
  page.draw(false);
  long allocations = 0;
  for (auto _ : state) {
    const long before = testsupport::allocation_count();
    page.draw(false);
    allocations += testsupport::allocation_count() - before;
  }
  state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InstallerPageDrawOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
