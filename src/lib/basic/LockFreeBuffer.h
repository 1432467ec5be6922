// Two slots that pass a value from one non-audio writer thread to the audio
// thread without a lock. The writer fills the slot at the write index A while
// the audio side may still use the slot at the read index B; A != B announces
// a value the audio side has not taken yet. At the start of a block the audio
// side looks at the pending slot and marks it taken, unless a write is in
// progress (then it looks again at the next block).
//
//   basic::LockFreeBuffer<mppi::BankManager> buf;
//   buf.set_all(bank);                 // before the audio side runs
//   buf.write(new_bank);               // editor thread
//   if (buf.is_pending()) { use(buf.use_pending()); buf.mark_delivered(); }  // audio thread
#pragma once

#include <atomic>
#include <cstdint>

namespace basic {

template <typename T>
class LockFreeBuffer {
 public:
  LockFreeBuffer() = default;
  virtual ~LockFreeBuffer() = default;
  LockFreeBuffer(const LockFreeBuffer&) = delete;
  LockFreeBuffer& operator=(const LockFreeBuffer&) = delete;

  void set_all(const T& val) {
    _slot_arr[0] = val;
    _slot_arr[1] = val;
  }

  // One writer thread at a time. A second write before the audio side took the
  // first overwrites the same slot, so only the newest value is handed over.
  void write(const T& val) {
    _writing.store(true, std::memory_order_seq_cst);
    uint32_t w = _write_index.load(std::memory_order_relaxed);
    if (_read_index.load(std::memory_order_acquire) == w && _taken.load(std::memory_order_acquire)) {
      w = 1 - w;
      _taken.store(false, std::memory_order_relaxed);
    }
    _slot_arr[w] = val;
    // The filled slot becomes visible before the index that announces it.
    _write_index.store(w, std::memory_order_release);
    _writing.store(false, std::memory_order_release);
  }

  // Audio thread.
  bool is_pending() const {
    return _read_index.load(std::memory_order_relaxed) != _write_index.load(std::memory_order_acquire);
  }
  // The value a pending hand-over offers (the slot at the write index).
  const T& use_pending() const { return _slot_arr[_write_index.load(std::memory_order_acquire)]; }
  // Marks the pending value taken and switches to it, unless a write is in
  // progress; answers whether it switched.
  bool mark_delivered() {
    if (!is_pending()) return false;
    _taken.store(true, std::memory_order_release);
    if (_writing.load(std::memory_order_seq_cst)) return false;
    _read_index.store(1 - _read_index.load(std::memory_order_relaxed), std::memory_order_release);
    return true;
  }

  uint32_t get_write_index() const { return _write_index.load(); }
  uint32_t get_read_index() const { return _read_index.load(); }
  bool is_taken() const { return _taken.load(); }

 private:
  T _slot_arr[2];
  std::atomic<uint32_t> _write_index{0};
  std::atomic<uint32_t> _read_index{1};
  std::atomic<bool> _taken{false};
  std::atomic<bool> _writing{false};
};

}  // namespace basic
