// An integer word changed only by atomic operations, and `aio_exec`, which
// applies one operation object (AioAdd, AioMax, AioAddMod) to it with a
// compare-and-swap loop and reports the value before and after.
//
//   nuv::conc::AtomicInt<int32_t> pending(0);
//   int32_t before, after;
//   nuv::conc::aio_exec(pending, nuv::conc::AioAdd<int32_t>(1), before, after);
//   if (before == 0) wake_up();   // the first post wakes the consumer
#pragma once

#include <atomic>

namespace nuv::conc {

template <class T>
class AtomicInt {
 public:
  explicit AtomicInt(T value = T(0)) { _value.exchange(value); }
  AtomicInt(const AtomicInt&) = delete;
  AtomicInt& operator=(const AtomicInt&) = delete;

  T read() const { return _value.load(std::memory_order_acquire); }

  // One compare-and-swap; true when the value was `expected` and is now
  // `desired`. On failure `expected` receives the value found.
  bool cas(T& expected, T desired) { return _value.compare_exchange_weak(expected, desired); }

 private:
  std::atomic<T> _value;
};

// Applies `op` (an object with `T compute(T old) const`) atomically; answers
// the previous value, and stores the previous and the new value.
template <class T, class Op>
T aio_exec(AtomicInt<T>& target, const Op& op, T& previous, T& next) {
  T old_value = target.read();
  T new_value;
  do {
    new_value = op.compute(old_value);
  } while (!target.cas(old_value, new_value));
  previous = old_value;
  next = new_value;
  return old_value;
}

}  // namespace nuv::conc
