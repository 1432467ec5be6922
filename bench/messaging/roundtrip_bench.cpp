// The round trip of a request and its reply between two run loops, timed on
// the loops themselves; reported with the median round trip as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "nuv/task/EventProvider.h"
#include "nuv/task/Observer.h"
#include "nuv/task/Port.h"
#include "worker_loop.h"

namespace {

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
