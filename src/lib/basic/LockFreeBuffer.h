// Two slots that pass a value (a bank) from one non-audio writer thread to the
// audio thread without a lock. The writer fills the slot at the write index A
// while the audio side holds the slot at the read index B; A != B announces a
// value the audio side has not taken yet. At the start of a block the audio
// side takes a pending value (it reads the slot at A, then B becomes A); a
// second write before that overwrites the pending slot, so only the newest
// value is handed over. The initial state (A = 0, B = 1) is pending, so the
// first block after construction takes the value given to set_all.
//
// A, B and the flags "taken" (the audio side is reading or holds the slot at
// A) and "writing" (a write is filling a slot) are bits of one atomic word,
// changed only by compare-and-swap, so every step sees a consistent state:
// - the audio side never waits: it skips the block's hand-over while the
//   writer fills the pending slot, and looks again at the next block;
// - the writer never fills a slot the audio side reads or holds: while the
//   audio side reads the pending slot the writer waits for that short step,
//   and once the value is taken it fills the other slot.
// The audio side takes no lock, allocates nothing and makes no system call.
// One writer thread at a time.
//
//   basic::LockFreeBuffer<mppi::BankManager> buf;
//   buf.set_all(bank);                                   // before the audio side runs
//   buf.write(new_bank);                                 // editor thread
//   if (buf.take_pending([&](auto& b) { dsp.update_bank(b); })) {   // audio thread
//     host.update_display();
//   }
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace basic {

template <typename T>
class LockFreeBuffer {
 public:
  LockFreeBuffer() = default;
  virtual ~LockFreeBuffer() = default;
  LockFreeBuffer(const LockFreeBuffer&) = delete;
  LockFreeBuffer& operator=(const LockFreeBuffer&) = delete;

  // Both slots; before the audio side runs. The state stays as it is.
  void set_all(const T& val) {
    _slot_arr[0] = val;
    _slot_arr[1] = val;
  }

  // Writer thread: hands the value over.
  void write(const T& val) {
    uint32_t state = _state.load(std::memory_order_acquire);
    for (;;) {
      if (is_pending(state) && (state & TAKEN) != 0) {
        // The audio side is reading the pending slot: a short step.
        std::this_thread::yield();
        state = _state.load(std::memory_order_acquire);
      } else if (_state.compare_exchange_weak(state, state | WRITING, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
        break;
      }
    }
    // Pending: refill the pending slot. Taken: the audio side holds the slot
    // at A, so fill the other one and announce it afterwards.
    const uint32_t target = is_pending(state) ? get_a(state) : 1 - get_a(state);
    _slot_arr[target] = val;
    uint32_t cur = state | WRITING;
    uint32_t next = 0;
    do {
      next = (cur & ~(WRITING | A_BIT | TAKEN)) | (target * A_BIT);
      if (get_a(cur) == target) next |= (cur & TAKEN);
    } while (!_state.compare_exchange_weak(cur, next, std::memory_order_acq_rel, std::memory_order_acquire));
  }

  // Audio thread, block start: when a value is pending and no write fills it,
  // calls use(*this), during which use_pending() is the value, then marks it
  // taken (B = A). Answers whether use was called. The hand-over completes
  // also when use throws.
  template <typename F>
  bool take_pending(F&& use) {
    if (!begin_take()) return false;
    struct EndTake {
      LockFreeBuffer& buf;
      ~EndTake() { buf.end_take(); }
    } end_take{*this};
    use(*this);
    return true;
  }

  // The pending value; valid inside take_pending.
  const T& use_pending() const { return _slot_arr[get_a(_state.load(std::memory_order_acquire))]; }

  // For a block-start step whose consumer reads nothing from the buffer:
  // marks a pending value taken unless a write is in progress (answers whether
  // it did). A consumer that reads the value goes through take_pending.
  bool mark_delivered() {
    if (!begin_take()) return false;
    end_take();
    return true;
  }

  bool is_pending() const { return is_pending(_state.load(std::memory_order_acquire)); }
  uint32_t get_write_index() const { return get_a(_state.load(std::memory_order_acquire)); }
  uint32_t get_read_index() const { return get_b(_state.load(std::memory_order_acquire)); }
  bool is_taken() const { return (_state.load(std::memory_order_acquire) & TAKEN) != 0; }
  bool is_writing() const { return (_state.load(std::memory_order_acquire) & WRITING) != 0; }

 private:
  static constexpr uint32_t A_BIT = 1;    // write index
  static constexpr uint32_t B_BIT = 2;    // read index
  static constexpr uint32_t TAKEN = 4;    // the audio side reads or holds the slot at A
  static constexpr uint32_t WRITING = 8;  // the writer fills a slot

  static uint32_t get_a(uint32_t state) { return state & A_BIT; }
  static uint32_t get_b(uint32_t state) { return (state & B_BIT) >> 1; }
  static bool is_pending(uint32_t state) { return get_a(state) != get_b(state); }

  bool begin_take() {
    uint32_t state = _state.load(std::memory_order_acquire);
    do {
      if (!is_pending(state) || (state & WRITING) != 0) return false;
    } while (!_state.compare_exchange_weak(state, state | TAKEN, std::memory_order_acq_rel,
                                           std::memory_order_acquire));
    return true;
  }

  // The writer leaves the state alone while the audio side reads.
  void end_take() { _state.fetch_xor(B_BIT, std::memory_order_acq_rel); }

  T _slot_arr[2];
  std::atomic<uint32_t> _state{B_BIT};  // A = 0, B = 1: the first block takes slot 0
};

}  // namespace basic
