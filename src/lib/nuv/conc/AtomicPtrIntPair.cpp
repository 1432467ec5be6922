/*
 * Windows form of the pair's swap: one 128-bit interlocked compare-exchange of pointer and counter
 * together.
 */
#include "nuv/conc/AtomicPtrIntPair.h"

#include <windows.h>

namespace nuv::conc {

bool AtomicPtrIntPair::cas(void* new_ptr, int64_t new_count, void* expected_ptr, int64_t expected_count) {
  // Pointer in the low word and counter in the high, as stored; a failed exchange writes the found
  // value into this local copy, which is then discarded.
  LONGLONG expected[2] = {static_cast<LONGLONG>(reinterpret_cast<intptr_t>(expected_ptr)), expected_count};
  return InterlockedCompareExchange128(reinterpret_cast<volatile LONGLONG*>(_words), new_count,
                                       static_cast<LONGLONG>(reinterpret_cast<intptr_t>(new_ptr)), expected) != 0;
}

}  // namespace nuv::conc
