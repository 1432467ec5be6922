/*
 * Runs the task on a thread created with _beginthreadex. A manual-reset event paces the loop and
 * lets stop cut the wait short. start, stop and join share the thread handle and the running flag
 * on the caller's side, and reach the thread through the atomic run flag it polls.
 */
#include "mppi/BkgThreadWin32.h"

#include <process.h>

namespace mppi {

// The event is manual-reset and starts unset, so once stop sets it every later wait returns at
// once. If creation fails the handle is null and run falls back to Sleep.
BkgThreadWin32::BkgThreadWin32() : _wake_event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

BkgThreadWin32::~BkgThreadWin32() {
  stop();
  join();
  if (_wake_event) CloseHandle(_wake_event);
}

int BkgThreadWin32::start() {
  if (_running_flag) return 0;
  join();
  // stop leaves the event set. Without this reset the new thread's waits would return at once and
  // it would loop with no pause.
  if (_wake_event) ResetEvent(_wake_event);
  _run_flag.store(true);
  const uintptr_t handle = _beginthreadex(nullptr, 0, &BkgThreadWin32::thread_entry, this, 0, nullptr);
  if (handle == 0) {
    _run_flag.store(false);
    return -1;
  }
  _thread_handle = reinterpret_cast<HANDLE>(handle);
  _running_flag = true;
  return 0;
}

void BkgThreadWin32::stop() {
  if (!_running_flag) return;
  _running_flag = false;
  _run_flag.store(false);
  if (_wake_event) SetEvent(_wake_event);
  // Only a thread that left within the timeout is joined here. Otherwise the handle stays open, so
  // a later join, start or the destructor can still wait for it.
  if (WaitForSingleObject(_thread_handle, STOP_TIMEOUT_MS) == WAIT_OBJECT_0) join();
}

void BkgThreadWin32::join() {
  if (!_thread_handle) return;
  WaitForSingleObject(_thread_handle, INFINITE);
  CloseHandle(_thread_handle);
  _thread_handle = nullptr;
}

unsigned __stdcall BkgThreadWin32::thread_entry(void* arg_ptr) {
  static_cast<BkgThreadWin32*>(arg_ptr)->run();
  return 0;
}

void BkgThreadWin32::run() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  while (_run_flag.load()) {
    // A failing task must not end the thread (nor the host).
    try {
      if (_task_ptr) _task_ptr->process();
    } catch (...) {
    }
    // Checked again so that a stop that comes during process skips the 50 ms wait.
    if (!_run_flag.load()) break;
    if (_wake_event) {
      WaitForSingleObject(_wake_event, PERIOD_MS);
    } else {
      Sleep(PERIOD_MS);
    }
  }
}

}  // namespace mppi
