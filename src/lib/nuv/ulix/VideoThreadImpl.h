// The render thread: paced by the display's refresh period, it applies the
// drawing clock, serves the commands the GUI thread posts and renders every
// registered view, then sleeps 5 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>

#include "nuv/sys/ThreadBase.h"
#include "nuv/sys/ThreadSync.h"
#include "nuv/task/Observer.h"
#include "nuv/task/RunLoopOnce.h"
#include "nuv/wexa/Rect.h"

namespace nuv::task {
class Event;
}

namespace nuv::ulix {

class VideoThread;
class View;

class VideoThreadImpl : public sys::ThreadBase {
 public:
  enum EventType {
    EventType_ADD = 0,
    EventType_DEACTIVATE,
    EventType_REMOVE,
    EventType_UPDATE,
    EventType_INVALIDATE,
    EventType_REQUEST_VBR
  };

  // The period used when the display reports no rate or there is no
  // Direct3D to ask.
  static constexpr double DEFAULT_FRAME_PERIOD = 1.0 / 60;

  explicit VideoThreadImpl(VideoThread& facade);
  ~VideoThreadImpl() override;

  bool start();
  bool stop();
  void add(View& view);
  void deactivate(View& view);
  void remove(View& view);
  void update(View& view);
  void invalidate(View& view, const wexa::Rect& rect);
  void request_vbr();
  void set_frame_delay(int n) { _frame_delay.store(n, std::memory_order_relaxed); }

  double get_frame_period() const { return _frame_period.load(std::memory_order_relaxed); }
  int get_state() const { return _state.load(std::memory_order_acquire); }
  // Commands posted so far (GUI thread), and served so far (render thread;
  // read anywhere).
  std::uint64_t get_nbr_posted() const { return _nbr_posted.load(std::memory_order_acquire); }
  std::uint64_t get_nbr_served() const { return _nbr_served.load(std::memory_order_acquire); }
  // The extra sleep after a frame: n periods, to the nearest millisecond.
  static int compute_delay_ms(int frame_delay, double frame_period);

 protected:
  void run() override;

 private:
  void process_frame(double t);
  void handle_command(task::Event& event);
  void post(int opcode, View* view);
  static double read_frame_period();

  VideoThread& _facade;
  std::atomic<unsigned> _thread_id{0};
  std::atomic<int> _state{0};
  sys::ThreadSync _start_sync;
  sys::ThreadSync _stop_sync;
  task::RunLoopOnce _run_loop{true};
  task::Observer _observer{"nuv.ulix.VideoThreadImpl.display_link"};
  std::set<View*> _view_set;
  std::atomic<int> _frame_delay{0};
  std::atomic<std::uint64_t> _nbr_posted{0};
  std::atomic<std::uint64_t> _nbr_served{0};
  std::atomic<double> _frame_period{DEFAULT_FRAME_PERIOD};
  int _vbr_count = 0;
  bool _started = false;  // GUI thread
};

}  // namespace nuv::ulix
