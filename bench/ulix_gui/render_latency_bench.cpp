// The time from a 500 x 350 view invalidated whole to the frame presented in
// its window (goal: within one display period plus the time the view's
// drawing takes). over_bound counts the frames that came later than that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "nuv/ulix/Color.h"
#include "nuv/ulix/GraphicContextInterface.h"
#include "nuv/ulix/Primitive.h"
#include "rendered_view.h"
#include "win32_testing_d3d9.h"

namespace {

using ulix_bench::wall_seconds;

// Fills the view with rows of coloured cells, timing itself.
class CellDrawer : public nuv::ulix::Primitive {
 public:
  // Times only the drawing calls. The result is stored atomically because the benchmark loop reads
  // it.
  void display(nuv::ulix::GraphicContextInterface& gc) override {
    const double t0 = wall_seconds();
    gc.set_clear_color(nuv::ulix::Color(1.f, 1.f, 1.f, 1.f));
    gc.clear();
    // 35 rows by 50 columns gives 1750 cells of 9 × 9, each leaving a one-pixel gap of the white
    // clear.
    for (int y = 0; y < 350; y += 10)
      for (int x = 0; x < 500; x += 10) {
        // The second and third components follow x and y. For example, the cell at (250, 175) gets
        // 0.5 and 0.5.
        gc.set_fill_color(nuv::ulix::Color(1.f, float(x) / 500, float(y) / 350, 0.5f));
        gc.fill_rect(nuv::wexa::Rect(float(x), float(y), 9, 9));
      }
    _last_draw.store(wall_seconds() - t0);
  }
  void invalidate_all() override {}
  std::atomic<double> _last_draw{0};
};

void BM_WholeViewInvalidatedToPresented(benchmark::State& state) {
  ulix_bench::RenderedView& rendered = ulix_bench::RenderedView::use();
  CellDrawer drawer;
  rendered.view().set_drawer(drawer);
  auto& video = nuv::ulix::VideoThread::use_instance();
  const HWND child = rendered.child();
  const nuv::wexa::Rect whole(0, 0, 500, 350);
  double worst_latency = 0, worst_bound = 0, latency_sum = 0;
  int64_t count = 0, over = 0;
  for (auto _ : state) {
    // The present count is sampled before invalidating, so the wait ends at the first present
    // after it.
    const uint64_t before = win32test::d3d9::presented(child).presents;
    const double t0 = wall_seconds();
    video.invalidate(rendered.view(), whole);
    // Polling every 200 µs can add up to that much to each measured latency.
    while (win32test::d3d9::presented(child).presents == before)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double latency = wall_seconds() - t0;
    state.SetIterationTime(latency);
    // The bound uses the most recent draw time, not the worst one.
    const double bound = video.get_frame_period() + drawer._last_draw.load();
    // The comparison adds 1 for a late frame and 0 otherwise.
    over += latency > bound;
    latency_sum += latency;
    worst_latency = std::max(worst_latency, latency);
    worst_bound = std::max(worst_bound, bound);
    ++count;
  }
  // The drawer lives on this stack, so it is detached here. The request and wait that follow let a
  // frame pass without it.
  rendered.view().clear_drawer();
  video.request_vbr();
  video.wait_vbr();
  // The count guard keeps the mean at zero when no iteration ran.
  state.counters["mean_ms"] = count ? 1000 * latency_sum / double(count) : 0.0;
  state.counters["worst_ms"] = 1000 * worst_latency;
  state.counters["period_plus_draw_ms"] = 1000 * worst_bound;
  state.counters["draw_ms"] = 1000 * drawer._last_draw.load();
  state.counters["over_bound"] = double(over);
}
BENCHMARK(BM_WholeViewInvalidatedToPresented)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

// run_benchmarks stops the render thread after the benchmarks.
int main(int argc, char** argv) { return ulix_bench::run_benchmarks(argc, argv); }
