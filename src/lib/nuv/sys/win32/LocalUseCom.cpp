/*
 * Enters COM on the constructing thread and leaves it in the destructor. Each successful
 * CoInitializeEx is paired with one CoUninitialize; a failed entry is logged, thrown only on
 * request, and never undone.
 */
#include "nuv/sys/win32/LocalUseCom.h"

#include <windows.h>
#include <objbase.h>

#include <stdexcept>

#include "nuv/util/log_fmt.h"

namespace nuv::sys::win32 {

LocalUseCom::LocalUseCom(int mode, bool throw_on_failure) {
  const HRESULT result = CoInitializeEx(nullptr, static_cast<DWORD>(mode));
  // S_FALSE means COM was already entered on this thread, and that call still needs its own
  // uninitialise.
  if (result == S_OK || result == S_FALSE) {
    _initialised = true;
    return;
  }
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "ctor(): CoInitializeEx() failed. Returned code %1%.",
                static_cast<int>(result));
  if (throw_on_failure) throw std::runtime_error("nuv::sys::win32::LocalUseCom::LocalUseCom(): CoInitializeEx() failed.");
}

LocalUseCom::~LocalUseCom() {
  if (_initialised) {
    CoUninitialize();
    _initialised = false;
  }
}

}  // namespace nuv::sys::win32
