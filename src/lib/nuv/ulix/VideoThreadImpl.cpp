/*
 * The render thread's loop, and the GUI-side calls that feed it. Each GUI-side method packs an
 * opcode, a view pointer and any payload into a pooled task event and posts it to _observer. Once
 * the render thread has added that observer to its run loop, each event reaches handle_command,
 * which keeps _view_set and forwards the work to the views. run calls process_frame until the
 * state reaches 2, aiming each frame one refresh period past the clock. start and stop block on
 * _start_sync and _stop_sync, which process_frame signals when it moves the state from 0 to 1 and
 * from 1 to 2.
 */
#include "nuv/ulix/VideoThreadImpl.h"

#include <windows.h>
#include <d3d9.h>

#include <cmath>
#include <exception>

#include "nuv/sys/ThreadMgr.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/task/Event.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/VideoThread.h"
#include "nuv/ulix/View.h"
#include "nuv/ulix/directx/Direct3d.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

VideoThreadImpl::VideoThreadImpl(VideoThread& facade) : _facade(facade) {
  // Events posted before process_frame adds _observer to the run loop wait there and reach this
  // delegate only after startup.
  _observer.set_process_delegate(util::Delegate::bind<&VideoThreadImpl::handle_command>(this));
}

VideoThreadImpl::~VideoThreadImpl() {
  // A thread still rendering would outlive the members it uses.
  if (get_state() == 1) stop();
}

bool VideoThreadImpl::start() {
  // The thread runs once per process: a start after a stop would wait for
  // a thread that has ended.
  if (get_state() != 0 || _started) return false;
  // Set before ThreadBase::start, so even a failed start uses up the one start allowed.
  _started = true;
  if (ThreadBase::start() != 0) return false;
  // Blocks until the first process_frame has registered the run loop and set state 1. The wait's
  // result is inverted, so a zero from wait means success here.
  return !_start_sync.wait(-1);
}

bool VideoThreadImpl::stop() {
  if (get_state() != 1) return false;
  // _stop_sync is signalled by process_frame only after the run loop reports it no longer runs and
  // the teardown is done.
  _run_loop.stop();
  _stop_sync.wait(-1);
  const bool ended = wait_for_death(-1);
  // Back to 0 after the thread has ended; _started stays true, so a later start still refuses.
  _state.store(0, std::memory_order_release);
  return ended;
}

void VideoThreadImpl::post(int opcode, View* view) {
  task::Event& event = task::take_event("VideoThreadImpl::post");
  event.push(opcode);
  if (view) event.push(view);
  // Counted before posting, so a reader who compares posted with served never sees served ahead of
  // posted.
  _nbr_posted.fetch_add(1, std::memory_order_release);
  _observer.post(event);
}

void VideoThreadImpl::add(View& view) {
  // ADD and UPDATE are queued in this order, so the record made by activation gets the view's
  // current size at once.
  post(EventType_ADD, &view);
  update(view);
}

void VideoThreadImpl::deactivate(View& view) { post(EventType_DEACTIVATE, &view); }

void VideoThreadImpl::remove(View& view) { post(EventType_REMOVE, &view); }

void VideoThreadImpl::update(View& view) {
  task::Event& event = task::take_event("VideoThreadImpl::update");
  event.push(int(EventType_UPDATE));
  event.push(&view);
  // The size is read on the GUI thread when posting, not when the command is served.
  event.push(view.get_size());
  _nbr_posted.fetch_add(1, std::memory_order_release);
  _observer.post(event);
}

void VideoThreadImpl::invalidate(View& view, const wexa::Rect& rect) {
  task::Event& event = task::take_event("VideoThreadImpl::invalidate");
  event.push(int(EventType_INVALIDATE));
  event.push(&view);
  event.push(rect);
  _nbr_posted.fetch_add(1, std::memory_order_release);
  _observer.post(event);
}

void VideoThreadImpl::request_vbr() { post(EventType_REQUEST_VBR, nullptr); }

int VideoThreadImpl::compute_delay_ms(int frame_delay, double frame_period) {
  if (frame_delay <= 0) return 0;
  // Rounds to the nearest millisecond: a frame_delay of 2 at 1/60 s gives 2 × 16.67 = 33.33, plus
  // 0.5, floored to 33 ms. Zero or negative delays give 0.
  return static_cast<int>(std::floor(frame_delay * frame_period * 1000 + 0.5));
}

double VideoThreadImpl::read_frame_period() {
  IDirect3D9* d3d = Direct3d::use_instance().get_direct3d();
  if (!d3d) return DEFAULT_FRAME_PERIOD;
  D3DDISPLAYMODE mode = {};
  // Adapter 0 only. A failed query or a reported rate of 0 falls back to 1/60 s; a 75 Hz mode
  // gives 1/75 ≈ 13.3 ms.
  if (FAILED(d3d->GetAdapterDisplayMode(0, &mode)) || mode.RefreshRate == 0) return DEFAULT_FRAME_PERIOD;
  return 1.0 / static_cast<unsigned>(mode.RefreshRate);
}

void VideoThreadImpl::run() {
  // Raises the system timer resolution to 1 ms for the Sleep calls below; timeEndPeriod undoes it
  // when the loop ends.
  timeBeginPeriod(1);
  // Read once per thread; a later change of display mode is not seen.
  _frame_period.store(read_frame_period(), std::memory_order_relaxed);
  while (get_state() != 2) process_frame(sys::TimerReliable::use_instance().get() + get_frame_period());
  timeEndPeriod(1);
}

void VideoThreadImpl::process_frame(double t) {
  _run_loop.set_time(t);
  // The first frame does the startup on the render thread itself, so the stored thread id and the
  // run loop registration belong to it.
  if (get_state() == 0) {
    task::RunLoopManager::use_instance().register_run_loop(&_run_loop);
    _thread_id.store(sys::ThreadMgr::get_current_thread_id());
    _facade.notify_started(t);
    _run_loop.add_observer(_observer);
    _state.store(1, std::memory_order_release);
    _start_sync.signal(1);
  }
  if (get_state() != 1) return;
  _facade.notify_tick(t);
  // Serves the queued commands first, so an add, resize or invalidate posted before this frame
  // applies to its render.
  const bool running = _run_loop.run();
  for (View* view : _view_set) view->render();
  _facade.notify_rendered();
  Sleep(5);
  // At most one VBR signal per frame: three requests queued together are answered over three
  // frames.
  if (_vbr_count > 0) {
    _facade.signal_vbr();
    --_vbr_count;
  }
  const int delay_ms = compute_delay_ms(_frame_delay.load(std::memory_order_relaxed), get_frame_period());
  if (delay_ms > 0) Sleep(static_cast<DWORD>(delay_ms));
  // Teardown runs in reverse order of startup, and _stop_sync comes last, so stop resumes only
  // after the run loop is unregistered.
  if (!running) {
    _state.store(2, std::memory_order_release);
    _run_loop.remove_observer(_observer);
    _facade.notify_stopped();
    _thread_id.store(sys::ThreadMgr::get_invalid_thread_id());
    task::RunLoopManager::use_instance().unregister_run_loop(&_run_loop);
    _stop_sync.signal(1);
  }
}

void VideoThreadImpl::handle_command(task::Event& event) {
  // The destructor counts the command on every exit, including early breaks and an exception
  // leaving the handler.
  struct Served {
    std::atomic<std::uint64_t>& count;
    ~Served() { count.fetch_add(1, std::memory_order_release); }
  } served{_nbr_served};
  const int opcode = event.pop<int>();
  switch (opcode) {
    case EventType_ADD: {
      View* view = event.pop<View*>();
      // A null view is dropped, but it is still counted as served.
      if (!view) break;
      try {
        view->activate_on_render_thread();
      } catch (const std::exception& e) {
        // The view stays without engine and is never drawn; its constructor
        // must still be released.
        util::log_fmt(2, NUV_LOG_SRC, __LINE__, "handle_command(): Cannot activate the view: %1%", e.what());
        // activate_on_render_thread signals only after activation returns; a throw skips that, so
        // the signal is sent here or the View constructor's wait_added would never return.
        view->signal_added();
      }
      // Inserted whether or not activation succeeded.
      _view_set.insert(view);
      break;
    }
    case EventType_DEACTIVATE:
      _view_set.erase(event.pop<View*>());
      // Signalled even if the view was not in the set, so a waiter is always released.
      _facade.signal_deactivated();
      break;
    case EventType_REMOVE: {
      View* view = event.pop<View*>();
      if (!view) break;
      // A view destroyed without deactivate must not be rendered once gone.
      _view_set.erase(view);
      // This releases the back end's record and signals _remove_sync, which the View destructor
      // waits on.
      view->deactivate_on_render_thread();
      break;
    }
    case EventType_UPDATE: {
      View* view = event.pop<View*>();
      const wexa::Size size = event.pop<wexa::Size>();
      if (view) view->resize_render(size);
      break;
    }
    case EventType_INVALIDATE: {
      View* view = event.pop<View*>();
      const wexa::Rect rect = event.pop<wexa::Rect>();
      if (view) view->invalidate(rect);
      break;
    }
    case EventType_REQUEST_VBR:
      // Only counted here; process_frame answers one per frame.
      ++_vbr_count;
      break;
    default:
      break;
  }
}

}  // namespace nuv::ulix
