// The owner's hold on a primitive, on the GUI thread. Letting a primitive
// go (reset, destruction) records that it leaves its containers and then
// that it is released; the render thread deletes it when that is applied. A
// primitive is never deleted on the GUI thread.
//
//   AutoPrimPtr<Layer> layer(new Layer);
//   view_layer.push_back(*layer);
//   layer.reset();                   // removed from view_layer, then released
#pragma once

#include "nuv/util/LogMgr.h"

namespace nuv::dravo {

template <class T>
class AutoPrimPtr {
 public:
  AutoPrimPtr() = default;
  explicit AutoPrimPtr(T* primitive) : _primitive(primitive) {}
  AutoPrimPtr(const AutoPrimPtr&) = delete;
  AutoPrimPtr& operator=(const AutoPrimPtr&) = delete;
  virtual ~AutoPrimPtr() {
    try {
      reset();
    } catch (...) {
      // Out of memory while recording: the primitive stays alive
      // rather than the program ending here.
      util::LogMgr::print(util::LogMgr::Level_ERROR, "AutoPrimPtr: primitive not released",
                          "AutoPrimPtr, " __DATE__, "", __LINE__);
    }
  }

  // Lets the held primitive go (unless it is the new one) and holds the new
  // one. Throws std::bad_alloc, still holding the old one, when the
  // records cannot be made.
  void reset(T* primitive = nullptr) {
    if (primitive == _primitive) return;
    if (_primitive) {
      _primitive->remove_from_parents();
      _primitive->release();
    }
    _primitive = primitive;
  }

  T* get() const { return _primitive; }
  T& operator*() const { return *_primitive; }
  T* operator->() const { return _primitive; }
  explicit operator bool() const { return _primitive != nullptr; }

 private:
  T* _primitive = nullptr;
};

}  // namespace nuv::dravo
