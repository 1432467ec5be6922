// The messaging hot paths: the lock-free queue beside a mutex-guarded deque
// with 1, 2 and 4 producers and one consumer, and the round trip of a
// request and its reply between two run loops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "nuv/conc/LockFreeQueue.h"
#include "nuv/conc/LockFreeStack.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/task/Port.h"
#include "worker_loop.h"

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

// Loop A asks loop B and times until B's reply is handled on A; the bench
// thread only starts each round trip and collects its time.
struct PingPong {
  using Clock = std::chrono::steady_clock;
  nuv::task::Observer on_a{"bench.A"};
  nuv::task::Observer on_b{"bench.B"};
  nuv::task::Port done;
  Clock::time_point sent;

  PingPong() {
    on_a.set_process_delegate(nuv::util::Delegate::bind<&PingPong::handle_a>(this));
    on_b.set_process_delegate(nuv::util::Delegate::bind<&PingPong::handle_b>(this));
  }
  int handle_a(nuv::task::Event& event) {
    if (event.pop<int>() == 0) {  // start: ask B
      sent = Clock::now();
      nuv::task::Event& request = nuv::task::take_event("PingPong::handle_a");
      request.push(1);
      on_b.post(request);
    } else {  // B's reply
      double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
      nuv::task::Event& result = nuv::task::take_event("PingPong::handle_a");
      result.push(seconds);
      done.send(result);
    }
    return 0;
  }
  int handle_b(nuv::task::Event& event) {
    nuv::task::Event& reply = nuv::task::take_event("PingPong::handle_b");
    reply.push(event.pop<int>());
    on_a.post(reply);
    return 0;
  }
};

void BM_RoundTripBetweenRunLoops(benchmark::State& state) {
  PingPong ping;
  messaging_test::WorkerThread a([&](messaging_test::WorkerLoop& loop) { loop.add_observer(ping.on_a); });
  messaging_test::WorkerThread b([&](messaging_test::WorkerLoop& loop) { loop.add_observer(ping.on_b); });
  std::vector<double> times;
  for (auto _ : state) {
    nuv::task::Event& start = nuv::task::take_event("bench::start");
    start.push(0);
    ping.on_a.post(start);
    nuv::task::Event result;
    ping.done.wait(result);
    double seconds = result.pop<double>();
    times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  a.stop();
  b.stop();
  if (!times.empty()) {
    std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
    state.counters["median_us"] = times[times.size() / 2] * 1e6;
  }
}

BENCHMARK(BM_RoundTripBetweenRunLoops)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
