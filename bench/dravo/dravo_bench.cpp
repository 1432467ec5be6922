// The retained drawing layer's per-frame paths: one GUI pass of property
// changes recorded, committed and applied (beside the obvious baseline, a
// mutex-guarded queue of closures), and one animator tick over properties
// that are animating. Both report the allocations per pass, which must be 0
// once buffers and pools have grown. The benchmark thread plays both sides:
// it records and commits, then applies as the render thread would.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "counting_new.h"
#include "nuv/dravo/Animatable.h"
#include "nuv/dravo/Animator.h"
#include "nuv/dravo/TypeFloat.h"
#include "nuv/dravo/private/TransactionMaster.h"

namespace {

constexpr int kChangesPerPass = 64;

class Owner {
 public:
  void register_animatable(nuv::dravo::Animatable*) {}
  void unregister_animatable(nuv::dravo::Animatable*) {}
  void changed() { ++_changes; }
  long _changes = 0;
};

using Float = nuv::dravo::TypeFloat<Owner>;

std::vector<std::unique_ptr<Float>> make_properties(Owner& owner, int n) {
  std::vector<std::unique_ptr<Float>> properties;
  for (int i = 0; i < n; ++i) properties.push_back(std::make_unique<Float>(&owner, &Owner::changed));
  return properties;
}

void BM_TransactionPass(benchmark::State& state) {
  Owner owner;
  auto properties = make_properties(owner, kChangesPerPass);
  auto& master = nuv::dravo::TransactionMaster::use_instance();
  float value = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = testsupport::allocation_count();
    for (auto& p : properties) p->set(value);
    master.commit();
    master.apply_all();
    allocations = testsupport::allocation_count() - before;
    value += 1;
  }
  benchmark::DoNotOptimize(owner._changes);
  state.SetItemsProcessed(state.iterations() * kChangesPerPass);
  state.counters["allocs_per_pass"] = static_cast<double>(allocations);
}

void BM_MutexClosureQueuePass(benchmark::State& state) {
  std::vector<float> values(kChangesPerPass);
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  float value = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = testsupport::allocation_count();
    for (int i = 0; i < kChangesPerPass; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      queue.emplace_back([&values, i, value] { values[i] = value; });
    }
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.empty()) break;
        f = std::move(queue.front());
        queue.pop_front();
      }
      f();
    }
    allocations = testsupport::allocation_count() - before;
    value += 1;
  }
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * kChangesPerPass);
  state.counters["allocs_per_pass"] = static_cast<double>(allocations);
}

// Animating properties, each with a long linear key frame, ticked once per
// iteration.
void BM_AnimatorTick(benchmark::State& state) {
  Owner owner;
  auto properties = make_properties(owner, kChangesPerPass);
  auto& master = nuv::dravo::TransactionMaster::use_instance();
  auto& animator = nuv::dravo::Animator::use_instance();
  animator.clock_started(0);
  for (auto& p : properties) p->start_transition(1.0f, 1e9, nuv::dravo::transition_linear);
  master.commit();
  master.apply_all();
  double t = 0;
  long allocations = 0;
  for (auto _ : state) {
    const long before = testsupport::allocation_count();
    t += 1.0 / 60;
    animator.tick(t);
    allocations = testsupport::allocation_count() - before;
  }
  for (auto& p : properties) p->clear_key_frames();
  animator.tick(t);
  benchmark::DoNotOptimize(owner._changes);
  state.SetItemsProcessed(state.iterations() * kChangesPerPass);
  state.counters["allocs_per_pass"] = static_cast<double>(allocations);
}

}  // namespace

BENCHMARK(BM_TransactionPass);
BENCHMARK(BM_MutexClosureQueuePass);
BENCHMARK(BM_AnimatorTick);
BENCHMARK_MAIN();
