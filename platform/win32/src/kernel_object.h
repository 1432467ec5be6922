// Kernel objects behind HANDLE values: reference counted, validated through
// the handle table, and waitable where Windows makes them so.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "windows.h"

namespace win32 {

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  void add_ref() { _refs.fetch_add(1, std::memory_order_relaxed); }
  void drop_ref() {
    if (_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  std::atomic<int> _refs{1};
};

// Registers a new object and answers its handle (the table holds one reference).
HANDLE register_handle(KernelObject* object);

// Answers the object with a reference added, or null (last error
// ERROR_INVALID_HANDLE) when the handle is not open.
KernelObject* reference_handle(HANDLE handle);

// The object of a handle as a T, with a reference added; null (last error
// ERROR_INVALID_HANDLE) when the handle is not open or holds no T.
template <typename T>
T* reference_as(HANDLE handle) {
  KernelObject* object = reference_handle(handle);
  if (!object) return nullptr;
  if (T* typed = dynamic_cast<T*>(object)) return typed;
  object->drop_ref();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// A reference to a handle's object for the length of one call.
template <typename T>
class HandleRef {
 public:
  explicit HandleRef(HANDLE handle) : _object(reference_as<T>(handle)) {}
  ~HandleRef() {
    if (_object) _object->drop_ref();
  }
  HandleRef(const HandleRef&) = delete;
  HandleRef& operator=(const HandleRef&) = delete;
  T* get() const { return _object; }
  T* operator->() const { return _object; }
  explicit operator bool() const { return _object != nullptr; }

 private:
  T* _object;
};

// Counts one more open handle of the same object.
void duplicate_handle(HANDLE handle);

// Removes the handle from the table and drops the table's reference.
bool close_handle(HANDLE handle);

// One thread's sleeping place in a wait on one or several objects: a word
// the waiting thread spins on briefly and then sleeps on (a futex-class
// wait). Wakers call wake() under a lock the waiter must take before it
// forgets the Waiter (the object's, the queue's, the thread's waiter lock),
// so the word outlives every wake.
struct Waiter {
  enum : uint32_t { AWAKE = 0, WOKEN = 1, ASLEEP = 2 };
  std::atomic<uint32_t> state{AWAKE};

  // A system call only when the waiter really sleeps.
  void wake() {
    if (state.exchange(WOKEN, std::memory_order_release) == ASLEEP) wake_sleeper();
  }

 private:
  void wake_sleeper();
};

class Waitable : public KernelObject {
 public:
  // Called with _mutex held: takes the signal when set (auto-reset objects
  // consume it) and answers true.
  virtual bool try_acquire_locked() = 0;
  virtual bool is_signaled_locked() const = 0;
  // Called without our locks once a wait was satisfied by this object (a
  // thread is then joined, so that it has left its module's code).
  virtual void on_wait_satisfied() {}

  std::mutex& mutex() { return _mutex; }
  void add_waiter(Waiter* waiter);
  void remove_waiter(Waiter* waiter);

 protected:
  // Wakes every registered waiter; call with _mutex held after a state change.
  void wake_waiters_locked();

  std::mutex _mutex;

 private:
  std::vector<Waiter*> _waiters;
};

// The core of every wait: on any (or all) of `objects`, with a time-out in
// milliseconds (INFINITE waits forever). Answers WAIT_OBJECT_0 + index or
// WAIT_TIMEOUT. A thread asked to terminate leaves from here.
DWORD wait_on(Waitable* const* objects, DWORD count, bool wait_all, DWORD milliseconds);

// Extra wake-up sources for waits that also watch something else (the
// message queue of the calling thread); may be null.
struct ExtraWaitSource {
  virtual ~ExtraWaitSource() = default;
  virtual bool ready() = 0;  // checked under no lock of ours
  virtual void set_waiter(Waiter* waiter) = 0;  // null clears
};
DWORD wait_on_ex(Waitable* const* objects, DWORD count, bool wait_all, DWORD milliseconds, ExtraWaitSource* extra);

// Sleeps the calling thread, leaving early only when it is asked to terminate.
void sleep_ms(DWORD milliseconds);

}  // namespace win32

namespace win32 {

// Termination of stand-in threads: the current thread's waiter is published
// so that TerminateThread can wake it; a thread that finds itself terminated
// unwinds and ends (never returns).
void publish_current_waiter(Waiter* waiter);
bool termination_requested();
[[noreturn]] void end_terminated_thread();

}  // namespace win32
