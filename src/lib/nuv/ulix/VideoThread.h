// The render thread's facade: the process-wide entry the GUI thread uses to
// start and stop the render thread, register views, report their sizes and
// dirty rectangles, and wait for a frame to have been drawn.
//
//   auto& video = nuv::ulix::VideoThread::use_instance();
//   video.start();
//   ...                          // views register themselves
//   video.request_vbr();         // then commit, then
//   video.wait_vbr();            // resumes after the next frame
//   video.stop();
#pragma once

#include <atomic>
#include <cstdint>

#include "nuv/sys/ThreadSync.h"
#include "nuv/ulix/VideoThreadImpl.h"
#include "nuv/util/SingletonBase.h"
#include "nuv/wexa/Rect.h"

namespace nuv::ulix {

class View;

class VideoThread : public util::SingletonBase<VideoThread> {
 public:
  ~VideoThread() override;

  bool start() { return _impl.start(); }
  void add(View& view) { _impl.add(view); }
  void update(View& view) { _impl.update(view); }
  void invalidate(View& view, const wexa::Rect& rect) { _impl.invalidate(view, rect); }
  // Returns once the render thread will not render the view again.
  bool deactivate(View& view);
  void remove(View& view) { _impl.remove(view); }
  void request_vbr() { _impl.request_vbr(); }
  bool wait_vbr();
  void stop();
  void set_frame_delay(int n);
  double get_frame_period() const { return _impl.get_frame_period(); }
  // GUI thread: every drawing change recorded so far has been committed and
  // applied by the render thread, every command posted to it (views' sizes
  // and dirty areas) served, and the views drawn and presented after that.
  // A driver acting for the user waits for this before it reads the screen
  // or gives input.
  bool is_all_presented() const;
  // Frames the render thread has drawn and presented so far (any thread):
  // what a driver counts when it waits for a page to stand still, as a
  // render thread kept from running draws none however long it waits.
  std::uint64_t get_nbr_frames() const { return _nbr_frames.load(std::memory_order_acquire); }

  // Render thread.
  void notify_started(double time);
  void notify_tick(double time);
  void notify_stopped();
  // After a frame has drawn every view.
  void notify_rendered();
  void signal_vbr() { _vbr_sync.signal(1); }
  void signal_deactivated() { _deactivate_sync.signal(1); }

 private:
  friend class util::SingletonBase<VideoThread>;
  VideoThread();

  VideoThreadImpl _impl{*this};
  sys::ThreadSync _deactivate_sync;
  sys::ThreadSync _vbr_sync;
  // The transaction master's taken tokens and the served commands when the
  // last frame had drawn.
  std::atomic<std::uint64_t> _nbr_presented{0};
  std::atomic<std::uint64_t> _nbr_served_presented{0};
  std::atomic<std::uint64_t> _nbr_frames{0};
};

}  // namespace nuv::ulix
