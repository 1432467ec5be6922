// The GUI-to-script round trip of the installer: a get_text request from
// the script thread to the running GUI loop and its reply, through the
// Engine directly and through nuv.gui.get_text in V8. Compare with
// bench_messaging's BM_RoundTripBetweenRunLoops (the bare run-loop request
// and reply under it). Each reports the median round trip in microseconds
// ("median_us"); the goal is at most 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine.h"
#include "V8Wrapper.h"
#include "fake_gui.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/task/RunLoopGui.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/util/LogMgr.h"

namespace {

using Clock = std::chrono::steady_clock;

// The GUI thread with its loop and an Engine; the benchmark's thread plays
// the script thread.
class GuiThread {
 public:
  GuiThread() {
    _thread = std::thread([this] {
      nuv::task::RunLoopGui& loop = nuv::task::RunLoopGui::use_instance();
      nuv::task::RunLoopManager::use_instance().register_run_loop(&loop);
      _engine = new nuv::pinst::Engine;
      _ready.signal(1);
      loop.run();
      delete _engine;
      nuv::task::RunLoopManager::use_instance().unregister_run_loop(&loop);
    });
    _ready.wait(-1.0);
    _engine->api_gui_create_window("bench", 10, 10);
    _field = _engine->api_gui_create_text_input("rsrc://field", 0, 0, 1, 1, 0, 0, 1, 1, "Cousine", 12);
  }
  ~GuiThread() {
    nuv::task::RunLoopGui::use_instance().stop();
    _thread.join();
  }
  nuv::pinst::Engine& engine() { return *_engine; }
  int field() const { return _field; }
  pinst_test::FakeGui& gui() { return _gui; }

 private:
  pinst_test::FakeGui _gui;
  nuv::pinst::Engine* _engine = nullptr;
  nuv::sys::ThreadSync _ready;
  int _field = 0;
  std::thread _thread;
};

GuiThread& gui_thread() {
  static GuiThread* thread = [] {
    nuv::util::LogMgr::set_mode_none();
    return new GuiThread;
  }();
  return *thread;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

void BM_GetTextThroughEngine(benchmark::State& state) {
  GuiThread& gui = gui_thread();
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(gui.engine().api_gui_get_text(gui.field()));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  state.counters["median_us"] = median(times) * 1e6;
}
BENCHMARK(BM_GetTextThroughEngine)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The script asks for the text in a loop; each get_text the GUI thread
// answers is one round trip after the one before.
void BM_GetTextThroughV8(benchmark::State& state) {
  GuiThread& gui = gui_thread();
  constexpr int kCalls = 20000;
  std::vector<Clock::time_point> stamps;
  stamps.reserve(kCalls);
  gui.gui().on_get_text = [&stamps] { stamps.push_back(Clock::now()); };
  const std::string script = "for (var i = 0; i < " + std::to_string(kCalls) +
                             "; ++i) nuv.gui.get_text({ref: " + std::to_string(gui.field()) + "});";
  nuv::pinst::V8Wrapper::use_instance().run(script);
  // The last reply is in: the GUI thread wrote its last stamp before it.
  gui.gui().on_get_text = nullptr;
  std::vector<double> intervals;
  for (size_t i = 1; i < stamps.size(); ++i)
    intervals.push_back(std::chrono::duration<double>(stamps[i] - stamps[i - 1]).count());
  size_t next = 0;
  for (auto _ : state) {
    state.SetIterationTime(intervals.empty() ? 0.0 : intervals[next++ % intervals.size()]);
  }
  state.counters["median_us"] = median(intervals) * 1e6;
}
BENCHMARK(BM_GetTextThroughV8)->UseManualTime()->Iterations(19999)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The benchmark's own emulated world, as tests have.
  std::string pattern = (std::filesystem::temp_directory_path() / "velbrin-world-XXXXXX").string();
  char* world = mkdtemp(pattern.data());
  if (!world) return 2;
  setenv("VELBRIN_WORLD", world, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(world, ignored);
  std::fflush(stdout);
  std::_Exit(0);
}
