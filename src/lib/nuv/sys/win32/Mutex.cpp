#include "nuv/sys/Mutex.h"

#include <cstdio>
#include <stdexcept>

#include "nuv/util/log_fmt.h"

namespace nuv::sys {

const char* Mutex::Mutex_init(CRITICAL_SECTION& section) {
  thread_local char message[128];
  // Windows answers a failed initialisation through the return value; the
  // error code takes the place of an exception code in the message.
  if (InitializeCriticalSectionAndSpinCount(&section, 1000)) return nullptr;
  std::snprintf(message, sizeof(message),
                "nuv::sys::Mutex::Mutex_init(): Exception during InitializeCriticalSection(), code %08X.",
                static_cast<unsigned>(GetLastError()));
  return message;
}

HANDLE Mutex::first_self_marker() noexcept {
  t_self_marker = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
  return t_self_marker;
}

Mutex::Mutex() {
  if (const char* failure = Mutex_init(_section)) throw std::runtime_error(failure);
}

Mutex::~Mutex() { DeleteCriticalSection(&_section); }

void Mutex::relocked() {
  // Re-entered by the holder: undo this entry so the mutex stays held once.
  LeaveCriticalSection(&_section);
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "lock(): Mutex already locked by this thread.");
  throw std::runtime_error("nuv::sys::Mutex::lock(): Mutex already locked by this thread.");
}

void Mutex::not_locked() {
  util::log_fmt(2, NUV_LOG_SRC, __LINE__, "unlock(): Mutex not locked.");
  throw std::runtime_error("nuv::sys::Mutex::unlock(): Mutex not locked.");
}

}  // namespace nuv::sys
