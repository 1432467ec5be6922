// Hand-overs between a test's threads that wake the side waiting rather
// than leave it to the scheduler: a count that one thread raises and another
// waits for. The waiter spins a little first, so that where both threads
// run at once they still meet in the code under test; then it sleeps in the
// kernel (a futex on the count) until the count moves. No wait depends on a
// time slice coming, however busy the machine: a loaded machine only slows
// the hand-over down by its wake-ups. Every wait has a generous limit, a
// hang detector, and answers whether the count came.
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
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <thread>

namespace thread_waits {

// A hang detector, not a time anything is expected to take.
constexpr std::chrono::seconds kLimit{120};
// About some tens of microseconds of spinning: the other side's usual
// distance between two hand-overs, where both threads have a processor.
constexpr int kSpins = 2000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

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

  // Until the count reaches `target`; false after `limit`.
  bool wait_for(int target, int spins = kSpins, std::chrono::milliseconds limit = kLimit) {
    return wait_until([&] { return get() >= target; }, spins, limit);
  }
  // Until `done` holds, looked at each time the count moves (whoever makes
  // it hold raises the count after); false after `limit`.
  template <typename Done>
  bool wait_until(Done done, int spins = kSpins, std::chrono::milliseconds limit = kLimit) {
    for (int spin = 0; spin < spins; ++spin) {
      if (done()) return true;
      relax();
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Announced before the last look: a raise after it sees the sleeper
      // and wakes it, a raise before it changed the value the futex checks.
      _sleepers.fetch_add(1, std::memory_order_seq_cst);
      const int seen = _value.load(std::memory_order_seq_cst);
      if (done()) {
        _sleepers.fetch_sub(1, std::memory_order_seq_cst);
        return true;
      }
      // In slices, to see the limit pass.
      const timespec slice{0, 250'000'000};
      syscall(SYS_futex, reinterpret_cast<int*>(&_value), FUTEX_WAIT_PRIVATE, seen, &slice, nullptr, 0);
      _sleepers.fetch_sub(1, std::memory_order_seq_cst);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
  }

 private:
  void wake() {
    if (_sleepers.load(std::memory_order_seq_cst) > 0)
      syscall(SYS_futex, reinterpret_cast<int*>(&_value), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  }

  static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
  std::atomic<int> _value;
  std::atomic<int> _sleepers{0};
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
  // after `limit`. `done` may take what it finds (a cell popped).
  template <typename Done>
  bool wait_until(Done done, int spins = kSpins, std::chrono::milliseconds limit = kLimit) {
    for (int spin = 0; spin < spins; ++spin) {
      if (done()) return true;
      relax();
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Read before the announcement: a ring that sees the sleeper comes
      // after it, and moves the value the futex checks.
      const int seen = _rings.load(std::memory_order_relaxed);
      _sleepers.fetch_add(1, std::memory_order_seq_cst);
      if (done()) {
        _sleepers.fetch_sub(1, std::memory_order_seq_cst);
        return true;
      }
      const timespec slice{0, 250'000'000};
      syscall(SYS_futex, reinterpret_cast<int*>(&_rings), FUTEX_WAIT_PRIVATE, seen, &slice, nullptr, 0);
      _sleepers.fetch_sub(1, std::memory_order_seq_cst);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
  }

 private:
  std::atomic<int> _rings{0};
  std::atomic<int> _sleepers{0};
};

// Until `done` holds, looked at every millisecond; false after `limit`.
template <typename Done>
bool poll_until(Done done, std::chrono::milliseconds limit = kLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace thread_waits
