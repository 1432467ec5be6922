// Counted owning pointer of the plug-in side: an object pointer and a
// separately allocated int count. Releasing the last reference deletes the
// object through its virtual destructor. Parameters and GUI nodes are shared
// this way; copies are made and dropped on one thread at a time, so the count
// is a plain int.
//
//   mppi::CountedPtr<mppi::NormalizedParamInterface> p(new ParamCutFreq);
//   dsp.add_param(p);  // the list and p now share the object
#pragma once

#include <utility>

namespace mppi {

template <typename T>
class CountedPtr {
 public:
  CountedPtr() = default;
  explicit CountedPtr(T* obj_ptr) : _obj_ptr(obj_ptr), _count_ptr(obj_ptr ? new int(1) : nullptr) {}
  CountedPtr(const CountedPtr& other) : _obj_ptr(other._obj_ptr), _count_ptr(other._count_ptr) {
    if (_count_ptr) ++*_count_ptr;
  }
  template <typename U>
  CountedPtr(const CountedPtr<U>& other) : _obj_ptr(other._obj_ptr), _count_ptr(other._count_ptr) {
    if (_count_ptr) ++*_count_ptr;
  }
  CountedPtr(CountedPtr&& other) noexcept
      : _obj_ptr(std::exchange(other._obj_ptr, nullptr)), _count_ptr(std::exchange(other._count_ptr, nullptr)) {}
  ~CountedPtr() { release(); }

  CountedPtr& operator=(const CountedPtr& other) {
    if (_obj_ptr != other._obj_ptr || _count_ptr != other._count_ptr) {
      CountedPtr copy(other);
      swap(copy);
    }
    return *this;
  }
  CountedPtr& operator=(CountedPtr&& other) noexcept {
    CountedPtr moved(std::move(other));
    swap(moved);
    return *this;
  }

  // Drops this reference; the last one deletes the object and the count.
  void release() {
    if (_count_ptr) {
      if (--*_count_ptr < 1) {
        delete _obj_ptr;
        delete _count_ptr;
      }
    }
    _obj_ptr = nullptr;
    _count_ptr = nullptr;
  }

  T* get() const { return _obj_ptr; }
  T& operator*() const { return *_obj_ptr; }
  T* operator->() const { return _obj_ptr; }
  explicit operator bool() const { return _obj_ptr != nullptr; }
  int use_count() const { return _count_ptr ? *_count_ptr : 0; }

  void swap(CountedPtr& other) noexcept {
    std::swap(_obj_ptr, other._obj_ptr);
    std::swap(_count_ptr, other._count_ptr);
  }

 private:
  template <typename U>
  friend class CountedPtr;

  T* _obj_ptr = nullptr;
  int* _count_ptr = nullptr;
};

}  // namespace mppi
