/*
 * Wraps an unnamed counting semaphore that starts at zero: signal adds permits and each successful
 * wait consumes one, so signals sent before anyone waits are kept. Failures to signal are only
 * logged, while failures to wait are logged and thrown.
 */
#include "nuv/sys/win32/ThreadSyncImpl.h"

#include <cstdint>
#include <stdexcept>

#include "nuv/sys/win32/timeout_ms.h"
#include "nuv/util/log_fmt.h"

namespace nuv::sys {

namespace {
constexpr LONG kMaxCount = 123456789;
}

ThreadSyncImpl::ThreadSyncImpl() : _handle(CreateSemaphoreA(nullptr, 0, kMaxCount, nullptr)) {
  if (!_handle) {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "ctor(): Cannot create semaphore. Returned Windows error code 0x%1rm8w0X%.", error);
    throw std::runtime_error("nuv::sys::ThreadSyncImpl::ctor(): Cannot create event.");
  }
}

ThreadSyncImpl::~ThreadSyncImpl() {
  if (!CloseHandle(_handle)) {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "dtor(): Cannot close handle 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
                  reinterpret_cast<uintptr_t>(_handle), error);
  }
}

void ThreadSyncImpl::signal(int count) {
  // Releasing past the maximum count fails and leaves the count as it was; only a log entry
  // follows.
  if (!ReleaseSemaphore(_handle, count, nullptr)) {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "signal(): Cannot release sempaphore (handle 0x%1X%). Returned Windows error code 0x%2rm8w0X%.",
                  reinterpret_cast<uintptr_t>(_handle), error);
  }
}

// Returns true on timeout and false when a permit was taken. The wait is alertable, so a queued
// asynchronous procedure call ends it with a code that reaches the final throw.
bool ThreadSyncImpl::wait(double seconds) {
  DWORD result = WaitForSingleObjectEx(_handle, win32::timeout_ms(seconds), TRUE);
  if (result == WAIT_OBJECT_0) return false;
  if (result == static_cast<DWORD>(WAIT_TIMEOUT)) return true;
  if (result == WAIT_FAILED) {
    DWORD error = GetLastError();
    util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                  "wait(): wait failed on handle 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
                  reinterpret_cast<uintptr_t>(_handle), error);
    throw std::runtime_error("nuv::sys::ThreadSyncImpl::wait(): wait failed.");
  }
  util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                "wait(): WaitForSingleObjectEx on handle 0x%1X%. unexpectedly failed (returned 0x%2rm8w0X%).",
                reinterpret_cast<uintptr_t>(_handle), result);
  throw std::runtime_error("nuv::sys::ThreadSyncImpl::wait(): unexpected error.");
}

}  // namespace nuv::sys
