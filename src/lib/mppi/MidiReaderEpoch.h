// Lets threads that must never wait (the audio thread, and whoever sends
// controller feedback) read objects that a set-up or editor thread replaces:
// the binding table and the selected MIDI devices. A reader brackets each use
// with a Scope; a writer publishes the new object, calls synchronize, and only
// then frees or deletes the old one. Readers never wait; synchronize sleeps
// until every reader that may still see the old object has left.
//
// Readers register in one of two counters, chosen by the epoch; synchronize
// switches the epoch and waits for the counter it left to drain, so readers
// arriving meanwhile never hold it up.
//
//   { mppi::MidiReaderEpoch::Scope scope(epoch); use(ptr.load()); }   // reader
//   old = ptr.exchange(fresh); epoch.synchronize(); delete old;       // writer
#pragma once

#include <atomic>

namespace mppi {

class MidiReaderEpoch {
 public:
  class Scope {
   public:
    explicit Scope(MidiReaderEpoch& epoch) : _epoch(epoch), _slot(epoch.enter()) {}
    ~Scope() { _epoch.leave(_slot); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    MidiReaderEpoch& _epoch;
    int _slot;
  };

  int enter();
  void leave(int slot) { _count_arr[slot].fetch_sub(1, std::memory_order_seq_cst); }
  // Writers only, one at a time (the caller serialises them).
  void synchronize();

 private:
  std::atomic<int> _epoch{0};
  std::atomic<int> _count_arr[2] = {0, 0};
};

}  // namespace mppi
