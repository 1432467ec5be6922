#include "nuv/ulix/VideoThread.h"

#include "nuv/dravo/Animator.h"
#include "nuv/ulix/Clock.h"
#include "nuv/ulix/ImageManager.h"

namespace nuv::ulix {

VideoThread::VideoThread() = default;

VideoThread::~VideoThread() = default;

bool VideoThread::deactivate(View& view) {
  _impl.deactivate(view);
  return !_deactivate_sync.wait(-1);
}

bool VideoThread::wait_vbr() { return !_vbr_sync.wait(-1); }

void VideoThread::stop() { _impl.stop(); }

void VideoThread::set_frame_delay(int n) {
  _impl.set_frame_delay(n);
  dravo::Animator::use_instance().set_delay(n);
}

void VideoThread::notify_started(double time) {
  Clock::use_instance().start(time);
  dravo::Animator::use_instance().start();
}

void VideoThread::notify_tick(double time) { Clock::use_instance().tick(time); }

void VideoThread::notify_stopped() {
  dravo::Animator::use_instance().stop();
  ImageManager::use_instance().release_all();
}

}  // namespace nuv::ulix
