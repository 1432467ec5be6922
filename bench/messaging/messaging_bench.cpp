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

// Both sides handle the items alike too: the producer fills an item before
// it hands it over and the consumer reads what it holds, as every real user
// does. The queue's link lives in the item, so without this only the queue
// would pay for bringing the items' memory in.
//
// Both consumers behave alike: they take what there is and, finding nothing,
// give their processor away before they look again, as a consumer with
// nothing to do would. A consumer spinning on an empty structure would
// measure how each side stands being polled, not how fast items pass: a
// mutex answers a poller by putting it to sleep, which hands the producers
// long uncontended runs; the lock-free queue answers at once, and the poller
// keeps pulling the line of the queue's end away from them.
void idle_consumer() { std::this_thread::yield(); }

struct Item {
  int producer;
  int seq;
};
using Cell = nuv::conc::LockFreeCell<Item>;

// Producers push pre-made cells; the consumer pops until it has them all.
void BM_LockFreeQueue(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  std::vector<Cell> cells(static_cast<size_t>(producers) * kItemsPerProducer);
  long empty_polls = 0;
  for (auto _ : state) {
    nuv::conc::LockFreeQueue<Item> queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([&, p] {
        Cell* mine = cells.data() + static_cast<size_t>(p) * kItemsPerProducer;
        for (int i = 0; i < kItemsPerProducer; ++i) {
          mine[i]._val = Item{p, i};
          queue.push(mine + i);
        }
      });
    }
    long received = 0;
    const long total = static_cast<long>(producers) * kItemsPerProducer;
    long sum = 0;
    while (received < total) {
      if (Cell* cell = queue.pop()) {
        sum += cell->_val.seq;
        ++received;
      } else {
        ++empty_polls;
        idle_consumer();
      }
    }
    for (auto& t : threads) t.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * producers * kItemsPerProducer);
  state.counters["empty_polls"] = benchmark::Counter(double(empty_polls), benchmark::Counter::kAvgIterations);
}

void BM_MutexDeque(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  std::vector<Item> items(static_cast<size_t>(producers) * kItemsPerProducer);
  long empty_polls = 0;
  for (auto _ : state) {
    std::mutex mutex;
    std::deque<Item*> queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
      threads.emplace_back([&, p] {
        Item* mine = items.data() + static_cast<size_t>(p) * kItemsPerProducer;
        for (int i = 0; i < kItemsPerProducer; ++i) {
          mine[i] = Item{p, i};
          std::lock_guard<std::mutex> lock(mutex);
          queue.push_back(mine + i);
        }
      });
    }
    long received = 0;
    const long total = static_cast<long>(producers) * kItemsPerProducer;
    long sum = 0;
    while (received < total) {
      Item* item = nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!queue.empty()) {
          item = queue.front();
          queue.pop_front();
        }
      }
      if (item) {
        sum += item->seq;
        ++received;
      } else {
        ++empty_polls;
        idle_consumer();
      }
    }
    for (auto& t : threads) t.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * producers * kItemsPerProducer);
  state.counters["empty_polls"] = benchmark::Counter(double(empty_polls), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LockFreeQueue)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexDeque)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
