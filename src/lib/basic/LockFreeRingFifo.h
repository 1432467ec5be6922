// A fixed ring of values from one producer thread to one consumer thread,
// without a lock and without an atomic read-modify-write. The producer owns
// the write index, the consumer the read index: the producer stores the value
// before it publishes the write index, the consumer copies the value before
// it frees the place by publishing the read index. Empty when both indices are
// equal, full when the write index is one place behind the read index, so a
// ring of capacity n holds at most n - 1 values. The buffer is allocated once,
// at construction.
//
//   basic::LockFreeRingFifo<Event> ring(4000);
//   if (!ring.push(ev)) { /* full: dropped */ }   // producer thread
//   while (ring.pop(ev)) use(ev);                  // consumer thread
#pragma once

#include <atomic>
#include <memory>

namespace basic {

template <typename T>
class LockFreeRingFifo {
 public:
  // capacity >= 2.
  explicit LockFreeRingFifo(int capacity) : _capacity(capacity), _buf_arr(new T[capacity]) {}
  virtual ~LockFreeRingFifo() = default;
  LockFreeRingFifo(const LockFreeRingFifo&) = delete;
  LockFreeRingFifo& operator=(const LockFreeRingFifo&) = delete;

  int get_capacity() const { return _capacity; }

  // Producer: false (and nothing changes) when the ring is full.
  bool push(const T& val) {
    const int w = _write_index.load(std::memory_order_relaxed);
    const int next = (w + 1 == _capacity) ? 0 : w + 1;
    if (next == _read_index.load(std::memory_order_acquire)) return false;
    _buf_arr[w] = val;
    _write_index.store(next, std::memory_order_release);
    return true;
  }

  // Consumer: false when the ring is empty.
  bool pop(T& val) {
    const int r = _read_index.load(std::memory_order_relaxed);
    if (r == _write_index.load(std::memory_order_acquire)) return false;
    val = _buf_arr[r];
    _read_index.store((r + 1 == _capacity) ? 0 : r + 1, std::memory_order_release);
    return true;
  }

  bool is_empty() const {
    return _read_index.load(std::memory_order_acquire) == _write_index.load(std::memory_order_acquire);
  }
  bool is_full() const {
    const int w = _write_index.load(std::memory_order_acquire);
    return ((w + 1 == _capacity) ? 0 : w + 1) == _read_index.load(std::memory_order_acquire);
  }

 private:
  const int _capacity;
  std::atomic<int> _write_index{0};
  std::atomic<int> _read_index{0};
  std::unique_ptr<T[]> _buf_arr;
};

}  // namespace basic
