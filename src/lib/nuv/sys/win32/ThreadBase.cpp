#include "nuv/sys/ThreadBase.h"

#include <windows.h>
#include <process.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "nuv/sys/win32/timeout_ms.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

struct ThreadBase::Record {
  HANDLE _handle = nullptr;
  uint32_t _thread_id = 0;
  std::atomic<int32_t> _running{0};
  bool _started = false;
  bool _detached = false;
};

namespace {
uintptr_t handle_value(HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); }
}  // namespace

// The thread's entry: marks the body running around `run`.
struct ThreadBaseEntry {
  static unsigned __stdcall entry(void* self);
};

unsigned __stdcall ThreadBaseEntry::entry(void* self) {
  auto* thread = static_cast<ThreadBase*>(self);
  ThreadBase::Record* record = thread->_record;
  record->_running.exchange(1);
  thread->run();
  // Nothing of the object is touched after this: the owner may delete it as
  // soon as it sees the flag cleared.
  record->_running.exchange(0);
  return 0;
}

ThreadBase::ThreadBase() : _record(new Record) {
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, 0, &ThreadBaseEntry::entry, this, CREATE_SUSPENDED, &id);
  if (handle == 0) {
    delete _record;
    util::log_fmt(2, NUV_LOG_SRC, __LINE__, "ctor(): Cannot create thread.");
    throw std::runtime_error("nuv::sys::ThreadBase::ThreadBase(): Cannot create thread.");
  }
  _record->_handle = reinterpret_cast<HANDLE>(handle);
  _record->_thread_id = id;
}

ThreadBase::~ThreadBase() {
  if (_record->_detached) {
    // The thread keeps its handle's record; only this object goes.
    CloseHandle(_record->_handle);
    return;
  }
  if (_record->_running.load() == 1) {
    util::log_fmt(3, NUV_LOG_SRC, __LINE__, "dtor(): Thread still running, kill required.");
    // The thread may not have stopped yet when the kill returns; it must be
    // gone before the object it runs on is freed.
    if (terminate()) WaitForSingleObject(_record->_handle, INFINITE);
  } else if (!_record->_started) {
    // A thread that was never started would wait at its start gate for ever.
    if (TerminateThread(_record->_handle, 0xFFFFFFFF)) WaitForSingleObject(_record->_handle, INFINITE);
  }
  if (!CloseHandle(_record->_handle)) {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "dtor(): Failed to close thread handle 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
                  handle_value(_record->_handle), error);
  }
  delete _record;
}

int ThreadBase::start() {
  if (ResumeThread(_record->_handle) == static_cast<DWORD>(-1)) return -2979;
  _record->_started = true;
  return 0;
}

bool ThreadBase::wait_for_death(double seconds) {
  DWORD result = WaitForSingleObject(_record->_handle, win32::timeout_ms(seconds));
  if (result == WAIT_OBJECT_0) return true;
  if (result == static_cast<DWORD>(WAIT_TIMEOUT)) {
    util::log_fmt(3, NUV_LOG_SRC, __LINE__, "wait_for_death(): timeout for thread 0x%1X%.",
                  handle_value(_record->_handle));
  } else {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "wait_for_death(): Failed for thread 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
                  handle_value(_record->_handle), error);
  }
  return false;
}

void ThreadBase::kill() { terminate(); }

void ThreadBase::detach() { _record->_detached = true; }

bool ThreadBase::terminate() {
  unsigned caller = GetCurrentThreadId();
  bool killed = TerminateThread(_record->_handle, 0xFFFFFFFF) != FALSE;
  if (killed) {
    util::log_fmt(4, NUV_LOG_SRC, __LINE__, "kill(): thread 0x%2X% murdered thread 0x%1X%.",
                  handle_value(_record->_handle), caller);
  } else {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "kill(): thread 0x%3X% failed to murder thread 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
                  handle_value(_record->_handle), error, caller);
  }
  _record->_running.exchange(0);
  return killed;
}

unsigned ThreadBase::get_thread_id() const { return _record->_thread_id; }

}  // namespace nuv::sys
