// OLE initialised on the calling thread for the lifetime of this object
// (created and destroyed on the same thread).
//
//   nuv::sys::win32::LocalUseOle ole(true);   // throws when OLE cannot start
//   RegisterDragDrop(...);
#pragma once

namespace nuv::sys::win32 {

class LocalUseOle {
 public:
  explicit LocalUseOle(bool throw_on_failure);
  virtual ~LocalUseOle();
  LocalUseOle(const LocalUseOle&) = delete;
  LocalUseOle& operator=(const LocalUseOle&) = delete;

  bool is_initialised() const { return _initialised; }

 private:
  bool _initialised = false;
};

}  // namespace nuv::sys::win32
