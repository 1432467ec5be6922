// A pointer and a change counter swapped together by one double-width
// (16-byte) compare-and-swap. Every successful swap moves the counter on, so
// a pointer that was removed and put back is told apart from the old one:
// lock-free stacks and queues built on it are safe from ABA confusion.
//
// The pointer is the low word and the counter the high word of a 16-byte
// aligned pair; both start at 0. The two halves are read one at a time, so a
// reader may see a pointer and a counter from different moments: users
// validate what they read by the compare-and-swap that follows.
//
//   nuv::conc::AtomicPtrIntPair head;
//   int64_t count = head.get_count();
//   void* top = head.get_ptr();
//   if (head.cas(cell, count + 1, top, count)) { /* swapped */ }
#pragma once

#include <atomic>
#include <cstdint>

namespace nuv::conc {

class alignas(16) AtomicPtrIntPair {
 public:
  AtomicPtrIntPair() = default;
  AtomicPtrIntPair(const AtomicPtrIntPair&) = delete;
  AtomicPtrIntPair& operator=(const AtomicPtrIntPair&) = delete;

  void* get_ptr() const {
    return reinterpret_cast<void*>(std::atomic_ref<int64_t>(const_cast<int64_t&>(_words[0])).load(
        std::memory_order_acquire));
  }
  int64_t get_count() const {
    return std::atomic_ref<int64_t>(const_cast<int64_t&>(_words[1])).load(std::memory_order_acquire);
  }

  // One double-width compare-and-swap (a locked 16-byte exchange, which
  // orders every access around it); true when it took place. Inline: the
  // swap is the hot step of every container operation, and a call around
  // it cost a tenth of an uncontended push.
  bool cas(void* new_ptr, int64_t new_count, void* expected_ptr, int64_t expected_count) {
    using u128 = unsigned __int128;
    const u128 expected = (u128(uint64_t(expected_count)) << 64) | uint64_t(reinterpret_cast<uintptr_t>(expected_ptr));
    const u128 desired = (u128(uint64_t(new_count)) << 64) | uint64_t(reinterpret_cast<uintptr_t>(new_ptr));
    return __sync_bool_compare_and_swap(reinterpret_cast<volatile u128*>(_words), expected, desired);
  }

  // Sets the pointer and moves the counter on, for the holder of a link that
  // no container references any more: the only writers it can meet are
  // compare-and-swaps that expect an older counter, and fail.
  void set_ptr(void* ptr) {
    std::atomic_ref<int64_t> count(_words[1]);
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_ref<int64_t>(_words[0]).store(static_cast<int64_t>(reinterpret_cast<intptr_t>(ptr)),
                                              std::memory_order_release);
  }

 private:
  int64_t _words[2] = {0, 0};  // pointer, counter
};

}  // namespace nuv::conc
