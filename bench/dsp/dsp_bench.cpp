// The signal path at its heaviest: stereo in and out, fifteen bands with
// spread taps, distortion after the mix, at 44.1, 96 and 384 kHz, in host
// blocks of 512 frames; once with the parameters still and once with the
// cutoff sweeping (new band layout and filter designs at every control
// update). Reported per sample frame and as the share of real time (1 = the
// processing takes as long as the audio lasts), with SI prefixes: 80n = 80 ns,
// 3.5m = 0.35 %. The main filter alone (one band, mono) is the baseline;
// the bare section loop, with counters of its own, is in biquad_bench.cpp
// (all runs of one program carry the same counters, for the CSV report).
//
// Every signal-path benchmark runs twice: vector 0 is the scalar reference
// (the sections one after another, std::atan per sample), vector 1 the
// kernels chosen for this processor (named in the label), so that the
// speed-up is a ratio within one run.
//
// The BM_Stage benchmarks split the heaviest load by stage, each over one
// 64-frame sub-block and reported per stereo frame: the whole band bank
// (delay-line write, tap reads, band sections, band fades and mix, bank
// gain), the thirty band sections alone (scalar), the two main low-passes,
// the exact shaper of a stereo pair and the table shaper of one channel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/DistShaper.h"
#include "dsp/ShapedBiquad.h"
#include "dsp/SignalKernels.h"
#include "dsp_fixture.h"
#include "test_signal.h"

namespace {

using namespace dsp_fixture;

constexpr int block_len = 512;
constexpr int sub_len = 64;

void report(benchmark::State& state, double fs, int len = block_len) {
  const double frames = double(state.iterations()) * len;
  // Seconds per frame (shown with its SI prefix, "76n" = 76 ns).
  state.counters["time_per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["real_time_share"] =
      benchmark::Counter(frames / fs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(frames));
}

// vector 0: nullptr, the scalar reference; 1: the set chosen for this
// processor; 2 and up: each set it runs, narrowest first. The label names
// what ran.
const SignalKernels* kernels_for(benchmark::State& state, int64_t vector) {
  const auto sets = SignalKernels::supported();
  const SignalKernels* kernels = nullptr;
  if (vector == 1) kernels = &SignalKernels::best();
  if (vector >= 2 && vector - 2 < int64_t(sets.size())) kernels = sets[size_t(vector - 2)];
  if (vector >= 2 && kernels == nullptr) state.SkipWithError("not run by this processor");
  state.SetLabel(kernels != nullptr ? kernels->name : "scalar");
  return kernels;
}

// The stage benchmarks: scalar, then every set (up to three).
void stage_args(benchmark::internal::Benchmark* b) { b->DenseRange(0, 4)->ArgName("vector"); }

std::unique_ptr<TalvioDsp> make_max_load(benchmark::State& state, float fs, int64_t vector) {
  auto dsp = make_dsp({fs, true, true});
  dsp->set_kernels(kernels_for(state, vector));
  set_nat(*dsp, CUTOFF, 400);
  set_nat(*dsp, SPACING, 2);
  set_nat(*dsp, NBR_BANDS, 16);
  set_nat(*dsp, RESO, 20);
  set_nat(*dsp, DRIVE, 4);
  set_nat(*dsp, ROUTING, 1);
  set_nat(*dsp, EVOLUTION, 5);
  set_nat(*dsp, TONE, 0.6);
  dsp->reset();
  if (dsp->use_tap_stage().get_nbr_proc_bands() != 15) state.SkipWithError("not all bands fit");
  return dsp;
}

// range(0): rate in Hz; range(1): 1 when the cutoff sweeps; range(2): 1 for
// the vector kernels.
void BM_DspMaxLoad(benchmark::State& state) {
  const float fs = float(state.range(0));
  const bool sweep = state.range(1) != 0;
  auto dsp = make_max_load(state, fs, state.range(2));

  const std::vector<float> in_l = test_signal::noise(block_len, 1), in_r = test_signal::noise(block_len, 2);
  std::vector<float> out_l(block_len), out_r(block_len);
  const float* src[2] = {in_l.data(), in_r.data()};
  float* dst[2] = {out_l.data(), out_r.data()};
  float phase = 0;
  for (auto _ : state) {
    if (sweep) {
      // Between 300 and 400 Hz: the cutoff ramp never rests.
      phase += 0.05f;
      set_nat(*dsp, CUTOFF, 350 + 50 * std::sin(phase));
    }
    dsp->process(dst, src, block_len, false);
    benchmark::DoNotOptimize(out_l.data());
    benchmark::DoNotOptimize(out_r.data());
  }
  report(state, fs);
}
// The reference and the kernels of one case run one after the other, so
// that the machine's load changes little between the two.
void max_load_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"fs", "sweep", "vector"});
  for (int64_t fs : {44100, 48000, 96000, 384000}) {
    for (int64_t sweep : {0, 1}) {
      for (int64_t vector : {0, 1}) b->Args({fs, sweep, vector});
    }
  }
}
BENCHMARK(BM_DspMaxLoad)->Apply(max_load_args);

void BM_StageBank(benchmark::State& state) {
  auto dsp = make_max_load(state, 48000, state.range(0));
  FilterTapStage& stage = dsp->use_tap_stage();
  const std::vector<float> in_l = test_signal::noise(sub_len, 1), in_r = test_signal::noise(sub_len, 2);
  std::vector<float> out_l(sub_len), out_r(sub_len);
  const float* src[2] = {in_l.data(), in_r.data()};
  float* dst[2] = {out_l.data(), out_r.data()};
  for (auto _ : state) {
    stage.process_block(dst, src, sub_len);
    benchmark::DoNotOptimize(out_l.data());
    benchmark::DoNotOptimize(out_r.data());
  }
  report(state, 48000, sub_len);
}
BENCHMARK(BM_StageBank)->Apply(stage_args);

void BM_StageBandSections(benchmark::State& state) {
  auto dsp = make_max_load(state, 48000, 0);
  const FilterTapStage& stage = dsp->use_tap_stage();
  std::vector<ShapedBiquad> filters;
  for (int chn = 0; chn < 2; ++chn) {
    for (int band = 0; band < 15; ++band) filters.push_back(stage.use_band_filter(chn, band));
  }
  const std::vector<float> in = test_signal::noise(sub_len, 1);
  std::vector<float> out(sub_len);
  for (auto _ : state) {
    for (ShapedBiquad& filter : filters) filter.process_block_add(out.data(), in.data(), sub_len);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, 48000, sub_len);
}
BENCHMARK(BM_StageBandSections);

void BM_StageMainFilters(benchmark::State& state) {
  ShapedBiquad filters[2];
  for (ShapedBiquad& filter : filters) {
    filter.set_shape(FilterShape::low_pass);
    filter.set_sample_freq(48000);
    filter.set_freq(400);
    filter.set_reso(20);
    filter.update();
  }
  const std::vector<float> in_l = test_signal::noise(sub_len, 1), in_r = test_signal::noise(sub_len, 2);
  std::vector<float> out_l(sub_len), out_r(sub_len);
  const SignalKernels* kernels = kernels_for(state, state.range(0));
  float coef_arr[2][5];
  float hist_arr[2][4] = {};
  for (int chn = 0; chn < 2; ++chn) {
    filters[chn].get_coefs(coef_arr[chn][0], coef_arr[chn][1], coef_arr[chn][2], coef_arr[chn][3], coef_arr[chn][4]);
  }
  for (auto _ : state) {
    if (kernels != nullptr) {
      kernels->run_main_pair(out_l.data(), out_r.data(), in_l.data(), in_r.data(), sub_len, coef_arr, hist_arr, 0);
    } else {
      filters[0].process_block_anti_denormal(out_l.data(), in_l.data(), sub_len);
      filters[1].process_block_anti_denormal(out_r.data(), in_r.data(), sub_len);
    }
    benchmark::DoNotOptimize(out_l.data());
    benchmark::DoNotOptimize(out_r.data());
  }
  report(state, 48000, sub_len);
}
BENCHMARK(BM_StageMainFilters)->Apply(stage_args);

void BM_StageShaperExact(benchmark::State& state) {
  const std::vector<float> in_l = test_signal::noise(sub_len, 1), in_r = test_signal::noise(sub_len, 2);
  std::vector<float> out_l(sub_len), out_r(sub_len);
  const double drive = 4;
  const SignalKernels* kernels = kernels_for(state, state.range(0));
  for (auto _ : state) {
    if (kernels != nullptr) {
      kernels->shape_exact(out_l.data(), in_l.data(), sub_len, drive);
      kernels->shape_exact(out_r.data(), in_r.data(), sub_len, drive);
    } else {
      for (int i = 0; i < sub_len; ++i) {
        out_l[i] = float(DistShaper::shape_exact(in_l[i] * drive));
        out_r[i] = float(DistShaper::shape_exact(in_r[i] * drive));
      }
    }
    benchmark::DoNotOptimize(out_l.data());
    benchmark::DoNotOptimize(out_r.data());
  }
  report(state, 48000, sub_len);
}
BENCHMARK(BM_StageShaperExact)->Apply(stage_args);

void BM_StageShaperTable(benchmark::State& state) {
  DistShaper::init_table();
  const std::vector<float> in = test_signal::noise(sub_len, 1);
  std::vector<float> out(sub_len);
  const float drive = 4;
  const SignalKernels* kernels = kernels_for(state, state.range(0));
  for (auto _ : state) {
    if (kernels != nullptr) {
      kernels->shape_table(out.data(), in.data(), sub_len, drive);
    } else {
      for (int i = 0; i < sub_len; ++i) out[i] = DistShaper::process_sample(drive * in[i]);
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state, 48000, sub_len);
}
BENCHMARK(BM_StageShaperTable)->Apply(stage_args);

void BM_DspMainFilterOnly(benchmark::State& state) {
  const float fs = float(state.range(0));
  auto dsp = make_dsp({fs, false, false});
  const std::vector<float> in = test_signal::noise(block_len, 3);
  std::vector<float> out_l(block_len), out_r(block_len);
  const float* src[2] = {in.data(), in.data()};
  float* dst[2] = {out_l.data(), out_r.data()};
  for (auto _ : state) {
    dsp->process(dst, src, block_len, false);
    benchmark::DoNotOptimize(out_l.data());
  }
  report(state, fs);
}
BENCHMARK(BM_DspMainFilterOnly)->Arg(44100);

}  // namespace

BENCHMARK_MAIN();
