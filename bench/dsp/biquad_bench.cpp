// The bare section loop of the signal path's filters: one band-pass biquad
// over blocks of 64 samples, reported per sample.
#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/ShapedBiquad.h"
#include "test_signal.h"

namespace {

void BM_BiquadBlock(benchmark::State& state) {
  ShapedBiquad filter;
  filter.set_shape(FilterShape::band_pass);
  filter.set_freq(1000);
  filter.set_q(4);
  filter.update();
  const std::vector<float> in = test_signal::noise(64, 4);
  std::vector<float> out(64);
  for (auto _ : state) {
    filter.process_block(out.data(), in.data(), 64);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["time_per_sample"] =
      benchmark::Counter(double(state.iterations()) * 64, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BiquadBlock);

}  // namespace

BENCHMARK_MAIN();
