// A window procedure for windows that only pass messages on: everything goes
// to DefWindowProcW, inside the process's structured-exception filter where
// the compiler offers one.
//
//   wc.lpfnWndProc = &nuv::sys::default_window_proc;
#pragma once

#include <windows.h>

#include "nuv/sys/ThreadMgr.h"

namespace nuv::sys {

inline LRESULT CALLBACK default_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
#if defined(_MSC_VER)
  __try {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  } __except (call_seh_filter(GetExceptionInformation())) {
    return 0;
  }
#else
  return DefWindowProcW(hwnd, message, wparam, lparam);
#endif
}

}  // namespace nuv::sys
