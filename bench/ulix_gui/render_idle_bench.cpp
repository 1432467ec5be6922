// The render thread's share of a processor while its one view (500 x 350)
// has nothing to draw (goal: at most 2 %). The whole process is measured
// while this thread sleeps: an upper bound of the render thread's share.
#include <benchmark/benchmark.h>

#include <thread>

#include "rendered_view.h"

namespace {

using ulix_bench::RenderedView;

void BM_IdleRenderThreadProcessorShare(benchmark::State& state) {
  RenderedView& rendered = RenderedView::use();
  auto& video = nuv::ulix::VideoThread::use_instance();
  // The first frames draw the new view whole; then it is idle.
  video.request_vbr();
  video.wait_vbr();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = ulix_bench::process_cpu_seconds(), w0 = ulix_bench::wall_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double c1 = ulix_bench::process_cpu_seconds(), w1 = ulix_bench::wall_seconds();
    cpu += c1 - c0;
    wall += w1 - w0;
    state.SetIterationTime(w1 - w0);
  }
  (void)rendered;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  state.counters["goal_percent"] = 2.0;
}
BENCHMARK(BM_IdleRenderThreadProcessorShare)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return ulix_bench::run_benchmarks(argc, argv); }
