// Installing the payload beside copying it: each iteration installs the
// installer's own payload (both packs as DECLARE.JS describes them, through
// the Engine's install sequence on the script thread, with the fake GUI
// taking the progress) into a fresh folder, once as the program does it
// (durable: each file's data synced before the rename that makes it the
// target, its folder after) and once with the syncing turned off, and
// copies the same built files with `cp` into another fresh folder. The
// durable install's time is the benchmark's. "install_ms", "nosync_ms" and
// "cp_ms" are the means; "sync_ms" what the syncing adds to one install;
// "ratio" is the install without syncing over the copy, which syncs
// nothing either (goal: at most 1.5). All go to the same file system, one
// after the other, so a loaded machine slows them alike.
//
// What the syncing costs depends on the disk and on what else waits for it:
// on the project's shared virtual machine (ext4 on a virtual disk, other
// builds running) the 34 syncs of an install (17 files, data and folder)
// added 190 to 650 ms to an install of 20 to 80 ms; on a tmpfs they cost
// nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine.h"
#include "V8Wrapper.h"
#include "copy_files.h"
#include "fake_gui.h"
#include "payload_list.h"
#include "win32_testing.h"
#include "nuv/util/LogMgr.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string js_text(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

void BM_InstallPayloadBesideCp(benchmark::State& state) {
  const fs::path drive_c = fs::path(std::getenv("VELBRIN_WORLD")) / "drive_c";
  std::vector<std::string> files;
  for (const install_test::PayloadFile& f : install_test::payload(PINST_PAYLOAD_LIST)) files.push_back(f.built);
  double install_total = 0.0, nosync_total = 0.0, cp_total = 0.0;
  bool failed = false;
  pinst_test::FakeGui gui;
  {
    pinst_test::GuiSession session(gui, 3600.0);
    nuv::pinst::Engine engine;
    session.serve(&engine);
    session.run_script([&] {
      nuv::pinst::V8Wrapper& v8 = nuv::pinst::V8Wrapper::use_instance();
      v8.run("nuv.gui.create_window({width: 500, height: 350});"
             "nuv.gui.create_progress({x: 75, y: 206, width: 350, height: 11,"
             "  sprung: {path: 'rsrc://nuv.progress', x: 2, y: 5, width: 45, height: 5}});"
             "nuv.gui.synchronize();");
      // The packs described again (an install uses them up) and the folder
      // set, as the scripts do; then the install itself, as
      // nuv.inst.install runs it on the script thread. Seconds.
      const auto install = [&](const std::string& folder, bool durable) {
        if (v8.run("if (nuv.execute_js('rsrc://declare.js') !== null) throw 'declare.js';"
                   "nuv.inst.substitute({pattern: '!plugin_path!', replacement: '" + js_text(folder) + "'});") != 0)
          failed = true;
        win32test::set_durable_moves(durable);
        const auto start = Clock::now();
        if (!engine.use_install_sequence().install({"funky", "common"})) failed = true;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        win32test::set_durable_moves(true);
        return seconds;
      };
      int n = 0;
      for (auto _ : state) {
        // The folders are made before the clock starts (manual time).
        ++n;
        fs::remove_all(drive_c / "bench");
        for (const char* kind : {"install", "nosync", "cp"})
          fs::create_directories(drive_c / "bench" / (kind + std::to_string(n)));
        const double install_s = install("C:\\bench\\install" + std::to_string(n), true);
        const double nosync_s = install("C:\\bench\\nosync" + std::to_string(n), false);
        const auto cp_start = Clock::now();
        if (!benchsupport::cp(files, drive_c / "bench" / ("cp" + std::to_string(n)))) failed = true;
        const double cp_s = std::chrono::duration<double>(Clock::now() - cp_start).count();

        state.SetIterationTime(install_s);
        install_total += install_s;
        nosync_total += nosync_s;
        cp_total += cp_s;
      }
    });
  }
  // The last install holds as many files and bytes as its copy.
  const auto content = [](const fs::path& folder) {
    std::pair<size_t, uintmax_t> count{0, 0};
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file()) continue;
      ++count.first;
      count.second += it->file_size();
    }
    return count;
  };
  const std::string last = std::to_string(state.iterations());
  if (content(drive_c / "bench" / ("install" + last)) != content(drive_c / "bench" / ("cp" + last)) ||
      content(drive_c / "bench" / ("nosync" + last)) != content(drive_c / "bench" / ("cp" + last)) ||
      content(drive_c / "bench" / ("cp" + last)).first != files.size()) {
    failed = true;
  }
  if (failed) state.SkipWithError("the install or the copy failed");
  const double n = static_cast<double>(state.iterations());
  state.counters["install_ms"] = n > 0 ? install_total / n * 1e3 : 0.0;
  state.counters["nosync_ms"] = n > 0 ? nosync_total / n * 1e3 : 0.0;
  state.counters["sync_ms"] = n > 0 ? (install_total - nosync_total) / n * 1e3 : 0.0;
  state.counters["cp_ms"] = n > 0 ? cp_total / n * 1e3 : 0.0;
  state.counters["ratio"] = cp_total > 0 ? nosync_total / cp_total : 0.0;
}
BENCHMARK(BM_InstallPayloadBesideCp)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The benchmark's own emulated world, as tests have.
  std::string pattern = (fs::temp_directory_path() / "velbrin-world-XXXXXX").string();
  char* world = mkdtemp(pattern.data());
  if (!world) return 2;
  setenv("VELBRIN_WORLD", world, 1);
  nuv::util::LogMgr::set_mode_none();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(world, ignored);
  std::fflush(stdout);
  std::_Exit(0);
}
