// Owns a frame: resetting or destroying it takes the frame out of every
// parent and disposes it (deleted at the end of the current event).
//
//   nuv::ulix::AutoFramePtr<nuv::ulix::FrameSignal> button(new nuv::ulix::FrameSignal);
#pragma once

#include <utility>

namespace nuv::ulix {

template <class T>
class AutoFramePtr {
 public:
  explicit AutoFramePtr(T* frame = nullptr) : _frame(frame) {}
  virtual ~AutoFramePtr() { release_frame(); }
  AutoFramePtr(const AutoFramePtr&) = delete;
  AutoFramePtr& operator=(const AutoFramePtr&) = delete;

  void reset(T* frame = nullptr) {
    if (frame == _frame) return;
    release_frame();
    _frame = frame;
  }
  T* get() const { return _frame; }
  T* operator->() const { return _frame; }
  T& operator*() const { return *_frame; }
  explicit operator bool() const { return _frame != nullptr; }

 private:
  void release_frame() {
    T* frame = std::exchange(_frame, nullptr);
    if (!frame) return;
    frame->remove_from_parents();
    frame->dispose();
  }

  T* _frame;
};

}  // namespace nuv::ulix
