#include "nuv/ulix/VideoThread.h"

#include "nuv/dravo/Animator.h"
#include "nuv/dravo/private/TransactionMaster.h"
#include "nuv/sys/TimerReliable.h"
#include "nuv/task/EventProvider.h"
#include "nuv/task/RunLoopManager.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/ImageManager.h"
#include "nuv/ulix/directx/Direct3d.h"
#include "nuv/ulix/freetype/FTLibrary.h"
#include "nuv/ulix/freetype/FontManager.h"

namespace nuv::ulix {

VideoThread::VideoThread() {
  FontManager::use_instance().init_gui_thread();
  FTLibrary::use_instance().init_gui_thread();
  // Made here, before this facade, so that they go after it at exit: a
  // render thread left running is stopped by the facade while these are
  // still there.
  sys::TimerReliable::use_instance();
  task::RunLoopManager::use_instance();
  task::EventProvider::use_instance();
  Direct3d::use_instance();
  dravo::TransactionMaster::use_instance();
  Clock::use_instance();
  dravo::Animator::use_instance();
  ImageManager::use_instance();
}

// The render thread signals the facade's members: it ends before they go.
VideoThread::~VideoThread() { _impl.stop(); }

bool VideoThread::deactivate(View& view) {
  _impl.deactivate(view);
  return !_deactivate_sync.wait(-1);
}

bool VideoThread::wait_vbr() { return !_vbr_sync.wait(-1); }

void VideoThread::stop() {
  // What was released after the last drawing view went (the views' own
  // layers, widgets let go at the end) has no view left to commit it.
  dravo::TransactionMaster::use_instance().commit();
  _impl.stop();
  FTLibrary::use_instance().release_gui_thread();
}

void VideoThread::set_frame_delay(int n) {
  _impl.set_frame_delay(n);
  dravo::Animator::use_instance().set_delay(n);
}

void VideoThread::notify_started(double time) {
  FontManager::use_instance().init_video_thread();
  FTLibrary::use_instance().init_video_thread();
  // The transaction master joins here, on the render thread, rather than
  // where it is made: the clock is the render thread's alone.
  dravo::TransactionMaster::use_instance().start();
  Clock::use_instance().start(time);
  dravo::Animator::use_instance().start();
}

void VideoThread::notify_rendered() {
  // Tokens are taken at the frame's tick and commands served after it, both
  // before the views draw.
  _nbr_presented.store(dravo::TransactionMaster::use_instance().get_nbr_taken(), std::memory_order_release);
  _nbr_served_presented.store(_impl.get_nbr_served(), std::memory_order_release);
  _nbr_frames.fetch_add(1, std::memory_order_release);
}

bool VideoThread::is_all_presented() const {
  const dravo::TransactionMaster& master = dravo::TransactionMaster::use_instance();
  return !master.has_uncommitted() && _nbr_presented.load(std::memory_order_acquire) == master.get_nbr_committed() &&
         _nbr_served_presented.load(std::memory_order_acquire) == _impl.get_nbr_posted();
}

void VideoThread::notify_tick(double time) { Clock::use_instance().tick(time); }

void VideoThread::notify_stopped() {
  dravo::Animator::use_instance().stop();
  dravo::TransactionMaster::use_instance().stop();
  FontManager::use_instance().release_all();
  FTLibrary::use_instance().release_video_thread();
  ImageManager::use_instance().release_all();
}

}  // namespace nuv::ulix
