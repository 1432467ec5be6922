/*
 * Initialises OLE for the constructing thread and undoes it in the destructor only when the start
 * succeeded; a failure is logged and thrown only on request.
 */
#include "nuv/sys/win32/LocalUseOle.h"

#include <windows.h>
#include <ole2.h>

#include <stdexcept>

#include "nuv/util/log_fmt.h"

namespace nuv::sys::win32 {

LocalUseOle::LocalUseOle(bool throw_on_failure) {
  HRESULT result = OleInitialize(nullptr);
  // A thread already initialised answers S_FALSE, and that call must be balanced too.
  if (result == S_OK || result == S_FALSE) {
    _initialised = true;
    return;
  }
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "ctor(): OleInitialize() failed. Returned code %1%.",
                static_cast<int>(result));
  if (throw_on_failure) throw std::runtime_error("nuv::sys::win32::LocalUseOle::LocalUseOle(): OleInitialize() failed.");
}

LocalUseOle::~LocalUseOle() {
  if (_initialised) {
    OleUninitialize();
    _initialised = false;
  }
}

}  // namespace nuv::sys::win32
