// One lazily created instance per class, for process-wide services.
// The instance is created under a lock on the first `use_instance` of any
// thread and deleted once by a static owner, which is made at the end of
// that first construction. Static objects are destroyed in the reverse of
// the order in which their construction ended, at exit and when the module
// holding them is unloaded: an instance therefore goes before every
// singleton its constructor used. A class whose thread or destructor uses
// another singleton uses it in its constructor, so that it is still there.
//
//   class Clock : public nuv::util::SingletonBase<Clock> {
//    public:
//     double now();
//    private:
//     friend class nuv::util::SingletonBase<Clock>;
//     Clock() : _timer(Timer::use_instance()) {}   // goes after the clock
//     Timer& _timer;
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
  // Deletes the instance it was made with, once.
  class Owner {
   public:
    explicit Owner(T* instance) : _owned(instance) {}
    ~Owner();

   private:
    T* _owned;
  };

  static T* _instance;
  static std::atomic<bool> _created;
};

template <class T>
T* SingletonBase<T>::_instance = nullptr;

template <class T>
std::atomic<bool> SingletonBase<T>::_created{false};

template <class T>
SingletonBase<T>::Owner::~Owner() {
  // A use after this point (from another static object's destructor) makes
  // a fresh instance that is never deleted, rather than touching this one.
  _created.store(false, std::memory_order_release);
  _instance = nullptr;
  delete _owned;
}

template <class T>
T& SingletonBase<T>::use_instance() {
  if (_created.load(std::memory_order_acquire)) return *_instance;
  // Made once, even when two threads come here at the same moment, and kept
  // for the whole process so that a late use at exit still finds it.
  static sys::Mutex* creation_mutex = new sys::Mutex;
  sys::CritSec lock(*creation_mutex);
  if (!_created.load(std::memory_order_relaxed)) {
    T* instance = new T;
    // Registered for destruction only now, after the singletons that T's
    // constructor made. Made once: an instance made after it has gone is
    // never deleted.
    static Owner owner(instance);
    _instance = instance;
    _created.store(true, std::memory_order_release);
  }
  return *_instance;
}

}  // namespace nuv::util
