// The install step inside the running installer beside `cp`: each iteration
// runs the built program headless with its accept input in a fresh world
// (the pages drawn, the bar glowing and following the progress) and reads
// from its log how long the install step took, from its first write to its
// last file's rights, less the wait at its first progress while the page
// driver pictures the page (at most a frame or two, the picture's cost, not
// the install's); then copies the same built files with `cp` into a fresh
// folder. The install's time is the benchmark's; "ratio" is the total
// install time over the total copy time (goal: at most 1.5), "install_ms",
// "picture_ms" (the wait left out) and "cp_ms" the means. Both go to the
// same file system, one after the other, so a loaded machine slows both
// alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "copy_files.h"
#include "installer_child.h"
#include "installer_world.h"
#include "payload_list.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Log lines are "index \t thread \t seconds \t text ...": the seconds from
// the first line holding `first` to the last holding `last`; false when
// either is missing.
bool log_span(const std::string& log, const std::string& first, const std::string& last, double& seconds) {
  double start = -1, end = -1;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const bool is_first = line.find(first) != std::string::npos;
    const bool is_last = line.find(last) != std::string::npos;
    if (!is_first && !is_last) continue;
    std::istringstream fields(line);
    std::string index, thread, time;
    if (!std::getline(fields, index, '\t') || !std::getline(fields, thread, '\t') || !std::getline(fields, time, '\t'))
      continue;
    const double t = std::strtod(time.c_str(), nullptr);
    if (is_first && start < 0) start = t;
    if (is_last) end = t;
  }
  if (start < 0 || end < start) return false;
  seconds = end - start;
  return true;
}

void BM_InstallStepInTheProgramBesideCp(benchmark::State& state) {
  const fs::path base = fs::path(std::getenv("VELBRIN_WORLD")) / "bench";
  std::vector<std::string> files;
  for (const install_test::PayloadFile& f : install_test::payload(PINST_PAYLOAD_LIST)) files.push_back(f.built);
  double install_total = 0, picture_total = 0, cp_total = 0;
  bool failed = false;
  int n = 0;
  for (auto _ : state) {
    ++n;
    const fs::path world = base / ("world" + std::to_string(n));
    const fs::path copy = base / ("cp" + std::to_string(n));
    fs::remove_all(base);
    fs::create_directories(world);
    fs::create_directories(copy);
    installer_e2e::ChildOptions options;
    options.world = world;
    installer_e2e::Child child(options);
    if (child.wait().exit_code != 0) failed = true;
    const std::string log = installer_e2e::read_text(installer_e2e::log_file(world));
    double install_s = 0, picture_s = 0;
    if (!log_span(log, "Writing on disk", "Setting right", install_s)) failed = true;
    // No wait when the page was pictured before the install reached it.
    if (!log_span(log, "the install waits for its first progress's picture", "the install goes on", picture_s))
      picture_s = 0;
    install_s -= picture_s;
    const auto cp_start = Clock::now();
    if (!benchsupport::cp(files, copy)) failed = true;
    const double cp_s = std::chrono::duration<double>(Clock::now() - cp_start).count();
    state.SetIterationTime(install_s);
    install_total += install_s;
    picture_total += picture_s;
    cp_total += cp_s;
  }
  fs::remove_all(base);
  if (failed) state.SkipWithError("the install or the copy failed");
  const double count = static_cast<double>(state.iterations());
  state.counters["install_ms"] = count > 0 ? install_total / count * 1e3 : 0.0;
  state.counters["picture_ms"] = count > 0 ? picture_total / count * 1e3 : 0.0;
  state.counters["cp_ms"] = count > 0 ? cp_total / count * 1e3 : 0.0;
  state.counters["ratio"] = cp_total > 0 ? install_total / cp_total : 0.0;
}
// The measuring time is the command line's (half a second unless told): each
// iteration is a whole run of the program, and the test run's single pass
// asks for the shortest.
BENCHMARK(BM_InstallStepInTheProgramBesideCp)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string pattern = (fs::temp_directory_path() / "velbrin-world-XXXXXX").string();
  char* world = mkdtemp(pattern.data());
  if (!world) return 2;
  setenv("VELBRIN_WORLD", world, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(world, ignored);
  return 0;
}
