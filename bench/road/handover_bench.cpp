// The bank hand-over's cost on the audio thread: the block-start step with
// nothing pending (every block) and a full hand-over, against the obvious
// baseline of a mutex around a flag and a copy. Uncontended, the full
// hand-over pays a few atomic operations more than the mutex; what it buys is
// an audio thread that never waits for the writer.
#include <benchmark/benchmark.h>

#include <mutex>

#include "basic/LockFreeBuffer.h"
#include "mppi/BankManager.h"

namespace {

void BM_BlockStartIdle_LockFree(benchmark::State& state) {
  basic::LockFreeBuffer<mppi::BankManager> buf;
  buf.mark_delivered();
  int nbr_taken = 0;
  for (auto _ : state) {
    buf.take_pending([&](auto&) { ++nbr_taken; });
    benchmark::DoNotOptimize(nbr_taken);
  }
}
BENCHMARK(BM_BlockStartIdle_LockFree);

void BM_BlockStartIdle_Mutex(benchmark::State& state) {
  std::mutex mutex;
  bool pending = false;
  int nbr_taken = 0;
  for (auto _ : state) {
    std::lock_guard<std::mutex> lock(mutex);
    if (pending) ++nbr_taken;
    benchmark::DoNotOptimize(nbr_taken);
  }
}
BENCHMARK(BM_BlockStartIdle_Mutex);

void BM_HandOver_LockFree(benchmark::State& state) {
  basic::LockFreeBuffer<mppi::BankManager> buf;
  mppi::BankManager bank;
  int nbr_taken = 0;
  for (auto _ : state) {
    buf.write(bank);
    buf.take_pending([&](auto& b) { nbr_taken += b.use_pending().get_nbr_programs(); });
    benchmark::DoNotOptimize(nbr_taken);
  }
}
BENCHMARK(BM_HandOver_LockFree);

void BM_HandOver_Mutex(benchmark::State& state) {
  std::mutex mutex;
  mppi::BankManager shared;
  mppi::BankManager bank;
  bool pending = false;
  int nbr_taken = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      shared = bank;
      pending = true;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (pending) nbr_taken += shared.get_nbr_programs();
    pending = false;
    benchmark::DoNotOptimize(nbr_taken);
  }
}
BENCHMARK(BM_HandOver_Mutex);

}  // namespace

BENCHMARK_MAIN();
