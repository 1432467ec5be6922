// The timers of one editor window: controls ask for them with SetTimer and
// stop them with ClearTimer; `process`, run by the window every 2 ms and from
// mouse and paint handling, sends Notify to each timer that is due. No thread
// of its own: GUI thread only, no lock.
//
// A pass runs at most once per 2 ms. A new timer fires at the first pass after
// it was added; a late one fires once (no catching up) and its next period
// counts from then. Passes walk the ids downwards, so a timer added during a
// pass waits for the next one; a timer cleared during a pass does not fire
// again, and is erased after the pass.
//
//   pengui::TimerManager timers(window_ptr);
//   timers.add(set_timer_msg);     // 0, or -1 for an id already there
//   timers.process();              // from the window's thread timer
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace pengui {

class ClearTimer;
class MessageHandlerInterface;
class SetTimer;
class WindowInterface;

class TimerManager {
 public:
  class TimerData {
   public:
    TimerData() = default;
    TimerData(MessageHandlerInterface* handler_ptr, float period) : _handler_ptr(handler_ptr), _period(period) {}
    TimerData(const TimerData&) = default;
    TimerData& operator=(const TimerData&) = default;
    virtual ~TimerData() = default;

    bool is_valid() const { return _handler_ptr != nullptr && _period > 0.0f; }
    MessageHandlerInterface* get_handler() const { return _handler_ptr; }
    void set_handler(MessageHandlerInterface* handler_ptr) { _handler_ptr = handler_ptr; }
    float get_period() const { return _period; }
    void set_period(float period) { _period = period; }
    double get_last_fire() const { return _last_fire; }
    void set_last_fire(double t) { _last_fire = t; }
    bool is_removed() const { return _removed; }
    void set_removed(bool removed) { _removed = removed; }

   private:
    MessageHandlerInterface* _handler_ptr = nullptr;
    float _period = -1.0f;
    double _last_fire = 0.0;
    bool _removed = false;
  };

  explicit TimerManager(WindowInterface* owner_ptr) : _owner_ptr(owner_ptr) {}
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;
  virtual ~TimerManager() = default;

  int32_t add(const SetTimer& msg);
  int32_t remove(const ClearTimer& msg);
  void process();
  // Every timer and pending removal goes (the window is being destroyed).
  void clear();

  WindowInterface* get_owner() const { return _owner_ptr; }
  int get_nbr_timers() const { return int(_timers.size()); }

 private:
  WindowInterface* _owner_ptr;
  std::map<int32_t, TimerData> _timers;
  std::set<int32_t> _pending_removals;
  double _last_process = 0.0;
};

}  // namespace pengui
