// The base library's locks and log against the obvious baselines: an
// uncontended mutex round trip beside std::mutex, a semaphore hand-over, and
// one logged entry in file mode beside a plain fprintf of the same line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "nuv/sys/CritSec.h"
#include "nuv/sys/Mutex.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/util/LogMgr.h"
#include "nuv/util/LogWriter.h"

namespace {

void BM_NuvMutexLockUnlock(benchmark::State& state) {
  nuv::sys::Mutex mutex;
  for (auto _ : state) {
    nuv::sys::CritSec lock(mutex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NuvMutexLockUnlock);

void BM_StdMutexLockUnlock(benchmark::State& state) {
  std::mutex mutex;
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StdMutexLockUnlock);

// The same round trips once a second thread exists: the C library's mutexes
// skip their atomic instructions while a process has one thread, and the
// critical section does the same, so these show the cost in a threaded world.
struct IdleThread {
  std::atomic<bool> stop{false};
  std::thread thread{[this] {
    while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }};
  ~IdleThread() {
    stop = true;
    thread.join();
  }
};

void BM_NuvMutexLockUnlockThreaded(benchmark::State& state) {
  IdleThread idle;
  nuv::sys::Mutex mutex;
  for (auto _ : state) {
    nuv::sys::CritSec lock(mutex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NuvMutexLockUnlockThreaded);

void BM_StdMutexLockUnlockThreaded(benchmark::State& state) {
  IdleThread idle;
  std::mutex mutex;
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StdMutexLockUnlockThreaded);

void BM_ThreadSyncSignalWait(benchmark::State& state) {
  nuv::sys::ThreadSync sync;
  for (auto _ : state) {
    sync.signal(1);
    benchmark::DoNotOptimize(sync.wait(0));
  }
}
BENCHMARK(BM_ThreadSyncSignalWait);

// In the temporary folder (TMPDIR), removed by the benchmark that writes it.
std::string bench_log_path() {
  return (std::filesystem::temp_directory_path() / ("velbrin-bench-log-" + std::to_string(getpid()) + ".txt")).string();
}

void BM_LogPrintToFile(benchmark::State& state) {
  std::string path = bench_log_path();
  nuv::util::LogWriter* writer = nuv::util::LogWriter::use_instance();
  writer->open(path.c_str());
  int line = 0;
  for (auto _ : state)
    nuv::util::LogMgr::print(4, "run(): one step of the benchmark done.", "bench/core_bench.cpp, Jan 1 2026", "",
                             ++line);
  writer->close();
  std::remove(path.c_str());
}
BENCHMARK(BM_LogPrintToFile);

void BM_FprintfSameLine(benchmark::State& state) {
  std::string path = bench_log_path();
  FILE* file = std::fopen(path.c_str(), "w");
  int line = 0;
  for (auto _ : state) {
    std::fprintf(file, "%d\t%d\t%.3f\tmain\tINFO\t%s\t%s\t\t%d\t\t\n", line, 1, 0.0,
                 "run(): one step of the benchmark done.", "bench/core_bench.cpp, Jan 1 2026", line + 1);
    ++line;
    std::fflush(file);
  }
  std::fclose(file);
  std::remove(path.c_str());
}
BENCHMARK(BM_FprintfSameLine);

}  // namespace

BENCHMARK_MAIN();
