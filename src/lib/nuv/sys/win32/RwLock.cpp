/*
 * A readers-writer lock that favours writers, built from three critical sections and two
 * semaphores. The first reader takes _resource and the last gives it back, while a writer holds
 * _resource alone. The first waiting writer also takes _readers_gate, which holds off new readers
 * until the last writer leaves. _entry_cs lets one thread at a time through these entry steps.
 */
#include "nuv/sys/RwLock.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "nuv/sys/Mutex.h"

namespace nuv::sys {

namespace {

// Semaphores are used instead of critical sections because another thread may give one back than
// the thread that took it, as with the first and last reader.
HANDLE make_gate(std::string& failure) {
  HANDLE gate = CreateSemaphoreA(nullptr, 1, 1, nullptr);
  if (!gate) {
    char message[128];
    std::snprintf(message, sizeof(message),
                  "nuv::sys::RwLock::RwLock(): Cannot create semaphore, code %08X.",
                  static_cast<unsigned>(GetLastError()));
    failure = message;
  }
  return gate;
}

void take(HANDLE gate) { WaitForSingleObject(gate, INFINITE); }
void give(HANDLE gate) { ReleaseSemaphore(gate, 1, nullptr); }

}  // namespace

RwLock::RwLock() {
  CRITICAL_SECTION* sections[] = {&_readers_cs, &_writers_cs, &_entry_cs};
  int made = 0;
  std::string failure;
  for (; made < 3; ++made) {
    if (const char* message = Mutex::Mutex_init(*sections[made])) {
      failure = message;
      break;
    }
  }
  if (failure.empty()) {
    _readers_gate = make_gate(failure);
    if (_readers_gate) {
      _resource = make_gate(failure);
      if (!_resource) CloseHandle(_readers_gate);
    }
  }
  if (!failure.empty()) {
    // Only the sections made so far are deleted; when the second gate fails, the first has already
    // been closed.
    for (int i = 0; i < made; ++i) DeleteCriticalSection(sections[i]);
    throw std::runtime_error(failure);
  }
}

RwLock::~RwLock() {
  DeleteCriticalSection(&_readers_cs);
  DeleteCriticalSection(&_writers_cs);
  DeleteCriticalSection(&_entry_cs);
  CloseHandle(_readers_gate);
  CloseHandle(_resource);
}

void RwLock::lock_read() {
  EnterCriticalSection(&_entry_cs);
  take(_readers_gate);
  EnterCriticalSection(&_readers_cs);
  if (++_readers == 1) take(_resource);
  LeaveCriticalSection(&_readers_cs);
  give(_readers_gate);
  LeaveCriticalSection(&_entry_cs);
}

void RwLock::unlock_read() {
  EnterCriticalSection(&_readers_cs);
  if (--_readers == 0) give(_resource);
  LeaveCriticalSection(&_readers_cs);
}

void RwLock::lock_write() {
  EnterCriticalSection(&_entry_cs);
  EnterCriticalSection(&_writers_cs);
  if (++_writers == 1) take(_readers_gate);
  LeaveCriticalSection(&_writers_cs);
  LeaveCriticalSection(&_entry_cs);
  take(_resource);
}

void RwLock::unlock_write() {
  give(_resource);
  EnterCriticalSection(&_writers_cs);
  if (--_writers == 0) give(_readers_gate);
  LeaveCriticalSection(&_writers_cs);
}

}  // namespace nuv::sys
