#include "mppi/BkgThreadWin32.h"

#include <process.h>

namespace mppi {

BkgThreadWin32::~BkgThreadWin32() {
  stop();
  // Whatever the thread still runs refers to objects destroyed next.
  if (_thread_handle) {
    WaitForSingleObject(_thread_handle, INFINITE);
    CloseHandle(_thread_handle);
    _thread_handle = nullptr;
  }
}

int BkgThreadWin32::start() {
  if (_running_flag.load()) return 0;
  if (_thread_handle) {
    WaitForSingleObject(_thread_handle, INFINITE);
    CloseHandle(_thread_handle);
    _thread_handle = nullptr;
  }
  _run_flag.store(true);
  _running_flag.store(true);
  const uintptr_t handle = _beginthreadex(nullptr, 0, &BkgThreadWin32::thread_entry, this, 0, nullptr);
  if (handle == 0) {
    _run_flag.store(false);
    _running_flag.store(false);
    return -1;
  }
  _thread_handle = reinterpret_cast<HANDLE>(handle);
  return 0;
}

void BkgThreadWin32::stop() {
  if (!_running_flag.load()) return;
  _run_flag.store(false);
  for (int step = 0; step < 80 && !_run_flag.load(); ++step) Sleep(50);
  _running_flag.store(false);
}

unsigned __stdcall BkgThreadWin32::thread_entry(void* arg_ptr) {
  static_cast<BkgThreadWin32*>(arg_ptr)->run();
  return 0;
}

void BkgThreadWin32::run() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  while (_run_flag.load()) {
    if (_task_ptr) _task_ptr->process();
    if (_run_flag.load()) Sleep(50);
  }
  _run_flag.store(true);
}

}  // namespace mppi
