#include "mppi/MidiReaderEpoch.h"

#include <windows.h>

namespace mppi {

int MidiReaderEpoch::enter() {
  for (;;) {
    const int slot = _epoch.load(std::memory_order_seq_cst);
    _count_arr[slot].fetch_add(1, std::memory_order_seq_cst);
    // A writer that switched meanwhile may already wait on the other counter.
    if (_epoch.load(std::memory_order_seq_cst) == slot) return slot;
    _count_arr[slot].fetch_sub(1, std::memory_order_seq_cst);
  }
}

void MidiReaderEpoch::synchronize() {
  const int slot = _epoch.load(std::memory_order_seq_cst);
  _epoch.store(1 - slot, std::memory_order_seq_cst);
  while (_count_arr[slot].load(std::memory_order_seq_cst) != 0) Sleep(1);
}

}  // namespace mppi
