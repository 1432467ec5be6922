/*
 * Each allocation asks the heap for the block plus a header that holds its size. Deallocate reads
 * that size back to lower both counters, so only pointers returned by allocate may be passed to
 * it.
 */
#include "nuv/dravo/MemMgrAutoGrow.h"

#include <cstring>
#include <limits>
#include <new>

namespace nuv::dravo {

static_assert(MemMgrAutoGrow::HEADER_SIZE >= sizeof(std::size_t));
static_assert(MemMgrAutoGrow::HEADER_SIZE % alignof(std::max_align_t) == 0);

void* MemMgrAutoGrow::allocate(std::size_t n) {
  // Rejects sizes for which adding the header would overflow.
  if (n > std::numeric_limits<std::size_t>::max() - HEADER_SIZE) throw std::bad_alloc();
  auto* base = static_cast<unsigned char*>(::operator new(n + HEADER_SIZE, std::align_val_t{16}));
  std::memcpy(base, &n, sizeof(n));
  used_size_ += n;
  total_size_ += n;
  return base + HEADER_SIZE;
}

void MemMgrAutoGrow::deallocate(void* p) {
  if (p == nullptr) return;
  auto* base = static_cast<unsigned char*>(p) - HEADER_SIZE;
  std::size_t n = 0;
  std::memcpy(&n, base, sizeof(n));
  used_size_ -= n;
  total_size_ -= n;
  ::operator delete(base, std::align_val_t{16});
}

}  // namespace nuv::dravo
