// Hand-overs between a test's threads that wake the side waiting rather
// than leave it to the scheduler: a count that one thread raises and another
// waits for. The waiter spins a little first (Spin), so that where both
// threads run at once they still meet in the code under test; then it
// sleeps in the kernel (a futex on the count) until the count moves. No wait depends on a
// time slice coming, however busy the machine: a loaded machine only slows
// the hand-over down by its wake-ups. Every wait ends at the hang margin
// (hang_limit.h) and answers whether the count came.
//
//   thread_waits::Count done;
//   // the other thread:  ...; done.set(round);
//   ASSERT_TRUE(done.wait_for(round)) << "the other thread stalled";
//
// A Bell is for a structure under test that carries the data itself (a
// queue, a ring): whoever changes the structure rings, and a thread waiting
// for a state of it sleeps until a ring. A count read at each look would
// order the two threads by itself; the bell orders them only across a
// sleep, so a thread sanitizer still checks the structure's own ordering
// wherever both threads run.
//
//   producer:  queue.push(cell); queued.ring();
//   consumer:  queued.wait_until([&] { return (cell = queue.pop()) != nullptr; });
//
// For state that a test cannot raise a count beside (the code under test
// changes it), poll_until() looks at it between short sleeps.
#pragma once

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

#include "hang_limit.h"

namespace thread_waits {

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// How long a waiter spins before it sleeps, learnt from its waits before.
// Where the other side has a processor of its own, a wait mostly ends while
// spinning (some tens of microseconds at most) and the spin stays long;
// where both share one, spinning only keeps the other side off it, and the
// spin shrinks to a few turns.
class Spin {
 public:
  template <typename Done>
  bool until(Done done) {
    const int budget = _budget.load(std::memory_order_relaxed);
    for (int spin = 0; spin < budget; ++spin) {
      if (done()) {
        _budget.store(std::min(kLongest, budget * 2), std::memory_order_relaxed);
        return true;
      }
      relax();
    }
    // Slowly: a wait missed now and then (the other side preempted) does
    // not make the next ones miss.
    _budget.store(std::max(kShortest, budget - budget / 8), std::memory_order_relaxed);
    return false;
  }

 private:
  static constexpr int kLongest = 2000;
  static constexpr int kShortest = 8;
  std::atomic<int> _budget{kLongest};
};

// Sleeps on `word` (a futex) until `done` holds, looked at each time the
// word moves or a waker sees the sleeper in `sleepers`; false after a hang.
// The word is read before the sleeper is announced: a waker that sees the
// sleeper comes after the read and moves the word, or wakes the sleep; one
// that does not came before the announcement, whose look then sees what it
// made hold.
template <typename Done>
bool sleep_until(std::atomic<int>& word, std::atomic<int>& sleepers, Done done) {
  const auto end = testsupport::hang_deadline();
  for (;;) {
    const int seen = word.load(std::memory_order_seq_cst);
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    if (done()) {
      sleepers.fetch_sub(1, std::memory_order_seq_cst);
      return true;
    }
    // In slices, to see the end pass.
    const timespec slice{0, 250'000'000};
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, seen, &slice, nullptr, 0);
    sleepers.fetch_sub(1, std::memory_order_seq_cst);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
  }
}

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

class Count {
 public:
  explicit Count(int value = 0) : _value(value) {}
  Count(const Count&) = delete;
  Count& operator=(const Count&) = delete;

  int get() const { return _value.load(std::memory_order_acquire); }
  // Also wakes every thread waiting on the count.
  void set(int value) {
    _value.store(value, std::memory_order_seq_cst);
    wake();
  }
  int add(int n = 1) {
    const int value = _value.fetch_add(n, std::memory_order_seq_cst) + n;
    wake();
    return value;
  }

  // Until the count reaches `target`; false after a hang (hang_limit.h).
  bool wait_for(int target) {
    return wait_until([&] { return get() >= target; });
  }
  // Until `done` holds, looked at each time the count moves (whoever makes
  // it hold raises the count after); false after a hang.
  template <typename Done>
  bool wait_until(Done done) {
    return _spin.until(done) || sleep_until(_value, _sleepers, done);
  }

 private:
  void wake() {
    if (_sleepers.load(std::memory_order_seq_cst) > 0)
      syscall(SYS_futex, reinterpret_cast<int*>(&_value), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  }

  std::atomic<int> _value;
  std::atomic<int> _sleepers{0};
  Spin _spin;
};

class Bell {
 public:
  Bell() = default;
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;

  // After the change the waiter looks for.
  void ring() {
    // A read-modify-write of the sleepers, ordered with the one a sleeper
    // announces itself with: either this one sees the sleeper, or the
    // sleeper's last look sees the change made before it.
    if (_sleepers.fetch_add(0, std::memory_order_seq_cst) == 0) return;
    _rings.fetch_add(1, std::memory_order_relaxed);
    syscall(SYS_futex, reinterpret_cast<int*>(&_rings), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  }
  // Until `done` holds, looked at while spinning, then at each ring; false
  // after a hang (hang_limit.h). `done` may take what it finds (a cell popped).
  template <typename Done>
  bool wait_until(Done done) {
    return _spin.until(done) || sleep_until(_rings, _sleepers, done);
  }

 private:
  std::atomic<int> _rings{0};
  std::atomic<int> _sleepers{0};
  Spin _spin;
};

// Two different processors of those the process may use, for two threads
// that hand work to each other: threads that hand over through sleeps are
// otherwise woken beside each other on one processor, where they never run
// at once. Where the process may use only one, nobody is moved.
//
//   const thread_waits::TwoProcessors apart;
//   std::thread other([&] { apart.take(1); ... });
//   apart.take(0);   // the maker gets its own set back when `apart` goes
class TwoProcessors {
 public:
  TwoProcessors() : _maker(pthread_self()) {
    CPU_ZERO(&_saved);
    if (pthread_getaffinity_np(_maker, sizeof _saved, &_saved) != 0) return;
    const int here = sched_getcpu();
    if (here >= 0 && CPU_ISSET(here, &_saved)) _cpu[0] = here;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (!CPU_ISSET(cpu, &_saved) || cpu == _cpu[0]) continue;
      if (_cpu[0] < 0) {
        _cpu[0] = cpu;
      } else if (_cpu[1] < 0) {
        _cpu[1] = cpu;
      }
    }
  }
  ~TwoProcessors() {
    if (_maker_moved) pthread_setaffinity_np(_maker, sizeof _saved, &_saved);
  }
  TwoProcessors(const TwoProcessors&) = delete;
  TwoProcessors& operator=(const TwoProcessors&) = delete;

  // The calling thread goes to the first (0) or the second (1).
  void take(int which) const {
    if (_cpu[1] < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(_cpu[which], &one);
    if (pthread_equal(pthread_self(), _maker)) _maker_moved = true;
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  }

 private:
  const pthread_t _maker;
  cpu_set_t _saved;
  int _cpu[2] = {-1, -1};
  mutable bool _maker_moved = false;
};

// Until `done` holds, looked at every millisecond; false after a hang.
template <typename Done>
bool poll_until(Done done) {
  const auto end = testsupport::hang_deadline();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace thread_waits
