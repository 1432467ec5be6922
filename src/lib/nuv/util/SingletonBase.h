// One lazily created instance per class, for process-wide services.
// The instance is created under a lock on the first `use_instance` of any
// thread and deleted once at exit by a static owner. The owners are
// registered at start-up, so at exit they are destroyed in the reverse of
// the order of start-up registration (not of first use).
//
//   class Clock : public nuv::util::SingletonBase<Clock> {
//    public:
//     double now();
//    private:
//     friend class nuv::util::SingletonBase<Clock>;
//     Clock();
//   };
//   double t = Clock::use_instance().now();
#pragma once

#include <atomic>

#include "nuv/sys/CritSec.h"
#include "nuv/sys/Mutex.h"

namespace nuv::util {

template <class T>
class SingletonBase {
 public:
  virtual ~SingletonBase() = default;

  static T& use_instance();

 protected:
  SingletonBase() = default;

 private:
  // The static owning pointer; deletes the instance once, at exit.
  class Owner {
   public:
    constexpr Owner() = default;
    ~Owner();
    T* _instance = nullptr;
  };

  static Owner _instance_aptr;
  static std::atomic<bool> _created;
};

template <class T>
typename SingletonBase<T>::Owner SingletonBase<T>::_instance_aptr;

template <class T>
std::atomic<bool> SingletonBase<T>::_created{false};

template <class T>
SingletonBase<T>::Owner::~Owner() {
  // A use after this point (from another static object's destructor) makes
  // a fresh instance that is never deleted, rather than touching this one.
  _created.store(false, std::memory_order_release);
  T* instance = _instance;
  _instance = nullptr;
  delete instance;
}

template <class T>
T& SingletonBase<T>::use_instance() {
  if (_created.load(std::memory_order_acquire)) return *_instance_aptr._instance;
  // Made once, even when two threads come here at the same moment, and kept
  // for the whole process so that a late use at exit still finds it.
  static sys::Mutex* creation_mutex = new sys::Mutex;
  sys::CritSec lock(*creation_mutex);
  if (!_created.load(std::memory_order_relaxed)) {
    T* instance = new T;
    delete _instance_aptr._instance;
    _instance_aptr._instance = instance;
    _created.store(true, std::memory_order_release);
  }
  return *_instance_aptr._instance;
}

}  // namespace nuv::util
