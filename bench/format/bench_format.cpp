// The formatter and the shortest digits of doubles beside snprintf and
// std::to_chars, on the same values.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "nuv/math/FloatMultiPrecPrint.h"
#include "nuv/txt/out/PrintNa.h"

namespace {

// Random finite doubles over every exponent, and values people write.
const std::vector<double>& random_doubles() {
  // Built once, on the first call, and shared by every benchmark after; the fixed seed gives each
  // run the same 4096 values.
  static const std::vector<double> vals = [] {
    std::vector<double> v;
    std::mt19937_64 rng(1);
    while (v.size() < 4096) {
      // Reinterpreting 64 random bits picks sign, exponent and mantissa evenly, so huge, tiny and
      // subnormal magnitudes all appear; NaN, infinities and zeros are skipped.
      const double d = std::bit_cast<double>(rng());
      if (std::isfinite(d) && d != 0.0) v.push_back(d);
    }
    return v;
  }();
  return vals;
}

const std::vector<double>& short_doubles() {
  static const std::vector<double> vals = [] {
    std::vector<double> v;
    std::mt19937_64 rng(2);
    while (v.size() < 4096) v.push_back(double(rng() % 100000) / 100.0);
    return v;
  }();
  return vals;
}

// Argument 0 selects the random set; any other value selects the short set, so Arg(0) and Arg(1)
// compare the same routine on both sets.
const std::vector<double>& pick(int which) { return which == 0 ? random_doubles() : short_doubles(); }

void shortest_digits_gen(benchmark::State& state) {
  const std::vector<double>& vals = pick(int(state.range(0)));
  std::size_t i = 0;
  nuv::math::FloatMultiPrecPrint<4> gen;
  for (auto _ : state) {
    // Masking with 4095 wraps the index over the 4096 values, since 4096 is a power of two. The
    // generator is given the magnitude only, so no sign is handled here.
    gen.init(std::fabs(vals[i++ & 4095]), 10);
    gen.start();
    // Adding up the digits makes each one a used result, so the loop that draws them out is not
    // optimised away.
    int sum = gen.get_digit();
    while (!gen.is_done()) {
      gen.next_digit();
      sum += gen.get_digit();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(shortest_digits_gen)->Arg(0)->Arg(1);

void shortest_to_chars(benchmark::State& state) {
  const std::vector<double>& vals = pick(int(state.range(0)));
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    // Scientific format with no precision yields the shortest digits that read back to the same
    // double, the output compared against the generator.
    const auto r = std::to_chars(buf, buf + sizeof buf, vals[i++ & 4095], std::chars_format::scientific);
    benchmark::DoNotOptimize(r.ptr);
  }
}
BENCHMARK(shortest_to_chars)->Arg(0)->Arg(1);

void shortest_printna(benchmark::State& state) {
  const std::vector<double>& vals = pick(int(state.range(0)));
  std::size_t i = 0;
  char buf[64];
  nuv::txt::out::PrintNa p(buf, 63);
  for (auto _ : state) {
    p.print("%1etp40%").arg(vals[i++ & 4095]);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(shortest_printna)->Arg(0)->Arg(1);

void shortest_snprintf_17g(benchmark::State& state) {
  const std::vector<double>& vals = pick(int(state.range(0)));
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    // Seventeen significant digits always read back to the same double but are often more than the
    // shortest form, so this is the costlier reference.
    std::snprintf(buf, sizeof buf, "%.17g", vals[i++ & 4095]);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(shortest_snprintf_17g)->Arg(0)->Arg(1);

// The parameter display text of the plug-in.
void fixed7_printna(benchmark::State& state) {
  // Only the short values are used: fixed notation with seven decimals suits numbers of this size.
  const std::vector<double>& vals = short_doubles();
  std::size_t i = 0;
  char buf[256];
  nuv::txt::out::PrintNa p(buf, 255);
  for (auto _ : state) {
    p.print("%1fp7%").arg(vals[i++ & 4095]);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(fixed7_printna);

void fixed7_snprintf(benchmark::State& state) {
  const std::vector<double>& vals = short_doubles();
  std::size_t i = 0;
  char buf[256];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%.7f", vals[i++ & 4095]);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(fixed7_snprintf);

void fixed7_to_chars(benchmark::State& state) {
  const std::vector<double>& vals = short_doubles();
  std::size_t i = 0;
  char buf[256];
  for (auto _ : state) {
    // Fixed format with precision 7 matches "%.7f" in the snprintf benchmark.
    const auto r = std::to_chars(buf, buf + sizeof buf, vals[i++ & 4095], std::chars_format::fixed, 7);
    benchmark::DoNotOptimize(r.ptr);
  }
}
BENCHMARK(fixed7_to_chars);

// A log message: text, a string, a padded hexadecimal number, an integer.
const char* const LOG_FORMAT_NUV = "open(): Cannot open or create file \"%1%\" with flags %2rm8w0b%b. Returned Windows error code 0x%3rm8w0X%, %4% tries.";
// The same message in printf syntax, so both benchmarks write equivalent text from the same
// arguments.
const char* const LOG_FORMAT_C = "open(): Cannot open or create file \"%s\" with flags %08xb. Returned Windows error code 0x%08X, %d tries.";

void log_line_printna(benchmark::State& state) {
  char buf[1024];
  nuv::txt::out::PrintNa p(buf, 1023);
  int n = 0;
  for (auto _ : state) {
    // The counter changes on every iteration, so the last number differs in each line.
    p.print(LOG_FORMAT_NUV).arg("C:\\Users\\someone\\AppData\\Roaming\\Tarvel\\settings.cfg.txt").arg(5u).arg(0x80070005u).arg(++n);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(log_line_printna);

void log_line_snprintf(benchmark::State& state) {
  char buf[1024];
  int n = 0;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, LOG_FORMAT_C, "C:\\Users\\someone\\AppData\\Roaming\\Tarvel\\settings.cfg.txt", 5u,
                  0x80070005u, ++n);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(log_line_snprintf);

}  // namespace

BENCHMARK_MAIN();
