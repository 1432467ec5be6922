// COM entered on the calling thread for the lifetime of this object, in the
// given apartment mode (created and destroyed on the same thread).
//
//   nuv::sys::win32::LocalUseCom com(COINIT_APARTMENTTHREADED, false);
//   if (!com.is_initialised()) return -2952;
#pragma once

namespace nuv::sys::win32 {

class LocalUseCom {
 public:
  // Throws std::runtime_error on failure when asked to.
  LocalUseCom(int mode, bool throw_on_failure);
  virtual ~LocalUseCom();
  LocalUseCom(const LocalUseCom&) = delete;
  LocalUseCom& operator=(const LocalUseCom&) = delete;

  bool is_initialised() const { return _initialised; }

 private:
  bool _initialised = false;
};

}  // namespace nuv::sys::win32
