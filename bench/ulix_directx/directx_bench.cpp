// One 500 × 350 installer page drawn through DirectXContext on the software
// Direct3D 9 device and presented: a white clear, a full-size background
// picture, six nine-cell buttons, a progress bar and 300 glyph-sized image
// quads standing in for text. The goal is 4 ms a frame. The counter
// "allocations" counts operator new calls per frame after warm-up (save,
// restore and drawing allocate nothing once their arrays have grown).
#include <benchmark/benchmark.h>

#include <vector>

#include "counting_new.h"
#include "installer_page.h"

namespace {

using benchsupport::picture;
using nuv::ulix::Color;
using nuv::ulix::DirectXContext;
using nuv::ulix::Image;
using nuv::wexa::Quad;
using nuv::wexa::Rect;

class Page {
 public:
  Page() : _surface(u"DirectXBench"), _pictures(*_surface.gc) {
    for (int i = 0; i < 8; ++i) _glyphs.emplace_back(*_surface.gc, picture(7 + i % 3, 12, 180), 0, 0, 1);
  }

  void draw(bool present) {
    if (!_surface.engine->begin()) return;
    DirectXContext& gc = *_surface.gc;
    _pictures.draw_background(gc);
    for (int i = 0; i < benchsupport::PagePictures::kNbrButtons; ++i) {
      gc.save();
      _pictures.draw_button(gc, i);
      gc.restore();
    }
    gc.save();
    _pictures.draw_bar(gc);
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
    _surface.engine->end();
    if (present) _surface.engine->present();
  }

 private:
  // Destroyed from the last: the glyphs and pictures before their context.
  benchsupport::PageSurface _surface;
  benchsupport::PagePictures _pictures;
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
