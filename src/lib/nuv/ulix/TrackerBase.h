// A drag in progress on a frame: armed by a press, tracking once the
// pointer moved far enough (or at once without the threshold), and back to
// idle on stop or cancel. The frame holds the mouse capture meanwhile.
#pragma once

namespace nuv::ulix {

class Event;
class Frame;

class TrackerBase {
 public:
  enum State { State_IDLE = 0, State_ARMED, State_TRACKING, State_STOPPING, State_CANCELLING };

  explicit TrackerBase(Frame& frame) : _frame(frame) {}
  virtual ~TrackerBase() = default;
  TrackerBase(const TrackerBase&) = delete;
  TrackerBase& operator=(const TrackerBase&) = delete;

  void start(Event& event);
  void track(Event& event);
  void track_forced(Event& event);
  void stop(Event& event);
  void cancel();
  void release_and_cancel();
  bool is_tracking() const { return _state == State_ARMED || _state == State_TRACKING; }
  int get_state() const { return _state; }
  void set_use_threshold(bool use) { _use_threshold = use; }

 protected:
  virtual bool do_start(Event& event) = 0;
  virtual void do_track(Event& event) = 0;
  virtual void do_track_forced(Event& event) { (void)event; }
  virtual void do_stop(Event& event) = 0;
  virtual void do_cancel() = 0;

 private:
  Frame& _frame;
  int _state = State_IDLE;
  bool _use_threshold = false;
  double _start_time = 0;
};

}  // namespace nuv::ulix
