// A counted owning pointer: the object and a separately allocated count,
// changed atomically, so copies may be made and dropped on different
// threads. The last release deletes the object (through its virtual
// destructor) and the count. A null pointer holds no count. The object
// itself is not protected: sharing it across threads needs its own lock.
//
//   nuv::mem::SharedPtr<FileRef> ref(new FileRef(path));
//   nuv::mem::SharedPtr<FileRef> copy(ref);   // count 2
//   ref.release();                            // count 1, ref is null
#pragma once

#include <cstdint>

#include "nuv/conc/AioAdd.h"
#include "nuv/conc/AtomicInt.h"

namespace nuv::mem {

template <class T>
class SharedPtr {
 public:
  SharedPtr() = default;
  // Takes ownership of a newly created object (or of nothing).
  explicit SharedPtr(T* object) : _object(object), _count(object ? new Count(1) : nullptr) {}
  SharedPtr(const SharedPtr& other) : _object(other._object), _count(other._count) { add_ref(); }
  ~SharedPtr() { release(); }

  SharedPtr& operator=(const SharedPtr& other) {
    if (_object == other._object) return *this;
    release();
    _object = other._object;
    _count = other._count;
    add_ref();
    return *this;
  }

  // Drops this holder's share; the last one deletes the object. The pointer
  // is null afterwards in every case.
  void release() {
    if (!_object) return;
    int32_t previous, remaining;
    conc::aio_exec(*_count, conc::AioAdd<int32_t>(-1), previous, remaining);
    if (remaining < 1) {
      delete _object;
      delete _count;
    }
    _object = nullptr;
    _count = nullptr;
  }

  T* get() const { return _object; }
  T& operator*() const { return *_object; }
  T* operator->() const { return _object; }
  bool is_null() const { return _object == nullptr; }
  explicit operator bool() const { return _object != nullptr; }

  // The number of holders (0 for a null pointer); for diagnostics.
  int32_t get_count() const { return _count ? _count->read() : 0; }

 private:
  typedef conc::AtomicInt<int32_t> Count;

  void add_ref() {
    if (!_object) return;
    int32_t previous, next;
    conc::aio_exec(*_count, conc::AioAdd<int32_t>(1), previous, next);
  }

  T* _object = nullptr;
  Count* _count = nullptr;
};

}  // namespace nuv::mem
