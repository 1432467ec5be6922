// Which source holds one parameter. Every change names its source by a
// priority number (higher ranks higher; 0 = nobody holds the parameter). A
// change from source s at time t is let through when s ranks at least as high
// as the last accepted source S, or when the last accepted change (time T) lies
// more than the hold H in the past: s >= S, or t > T + H. An accepted claim
// records t and s, so a source that keeps changing the parameter keeps lower
// sources out until H after its last change; the holder's release frees the
// parameter at once.
//
// The entry is shared by the host's threads, the editor's, the audio thread
// (MIDI controllers) and the background thread: each field is one atomic word,
// read and written without ordering and without a lock. The test and the update
// of claim are two steps, so two sources that claim at the same instant on two
// threads may both be accepted.
//
//   mppi::ParamPriority entry;
//   entry.claim(10.0, 100);     // true: the host holds the parameter
//   entry.claim(10.2, 50);      // false: a lower source within the hold
//   entry.release(100);         // free again
#pragma once

#include <atomic>

namespace mppi {

class ParamPriority {
 public:
  static constexpr double DEFAULT_HOLD = 0.5;

  ParamPriority() = default;
  // Copies take a snapshot of the fields (the list's vector needs them).
  ParamPriority(const ParamPriority& other);
  ParamPriority& operator=(const ParamPriority& other);
  virtual ~ParamPriority() = default;

  // The acceptance rule; nothing recorded.
  bool may_change(double now, int source) const;
  // On acceptance records now and source; a refused claim changes nothing.
  bool claim(double now, int source);
  // Frees the parameter when source is its holder; the time stays.
  void release(int source);
  void reset() { _last_source.store(0, std::memory_order_relaxed); }
  void set_hold(double hold) { _hold.store(hold, std::memory_order_relaxed); }

  double get_last_time() const { return _last_time.load(std::memory_order_relaxed); }
  double get_hold() const { return _hold.load(std::memory_order_relaxed); }
  int get_last_source() const { return _last_source.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> _last_time{0.0};
  std::atomic<double> _hold{DEFAULT_HOLD};
  std::atomic<int> _last_source{0};

  static_assert(std::atomic<double>::is_always_lock_free, "the audio thread claims parameters");
};

}  // namespace mppi
