// The messaging hot paths: the lock-free queue beside a mutex-guarded deque
// with 1, 2 and 4 producers and one consumer. The round trip between run
// loops has a program of its own (roundtrip_bench.cpp): its counters differ,
// and every run of one program must carry the same counters for the CSV and
// JSON reports.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "nuv/conc/LockFreeQueue.h"
#include "nuv/conc/LockFreeStack.h"

namespace {

constexpr int kItemsPerProducer = 100000;

struct Item {
  int producer;
  int seq;
};
using Cell = nuv::conc::LockFreeCell<Item>;

// Producers push pre-made cells; the consumer pops until it has them all.
void BM_LockFreeQueue(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  std::vector<Cell> cells(static_cast<size_t>(producers) * kItemsPerProducer);
  for (auto _ : state) {
    nuv::conc::LockFreeQueue<Item> queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([&, p] {
        Cell* mine = cells.data() + static_cast<size_t>(p) * kItemsPerProducer;
        for (int i = 0; i < kItemsPerProducer; ++i) queue.push(mine + i);
      });
    }
    long received = 0;
    const long total = static_cast<long>(producers) * kItemsPerProducer;
    while (received < total)
      if (queue.pop()) ++received;
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * producers * kItemsPerProducer);
}

void BM_MutexDeque(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  std::vector<Item> items(static_cast<size_t>(producers) * kItemsPerProducer);
  for (auto _ : state) {
    std::mutex mutex;
    std::deque<Item*> queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([&, p] {
        Item* mine = items.data() + static_cast<size_t>(p) * kItemsPerProducer;
        for (int i = 0; i < kItemsPerProducer; ++i) {
          std::lock_guard<std::mutex> lock(mutex);
          queue.push_back(mine + i);
        }
      });
    }
    long received = 0;
    const long total = static_cast<long>(producers) * kItemsPerProducer;
    while (received < total) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!queue.empty()) {
        queue.pop_front();
        ++received;
      }
    }
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * producers * kItemsPerProducer);
}

BENCHMARK(BM_LockFreeQueue)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexDeque)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
