#include <sys/single_threaded.h>

#include <atomic>
#include <new>

#include "kernel_object.h"
#include "stand_in.h"

namespace win32 {
namespace {

// What lives in a CRITICAL_SECTION's opaque storage: one lock word, 0 free,
// 1 held, 2 held with sleepers possible. Uncontended, entering and leaving
// are one atomic instruction each; a contended enter spins for the section's
// spin count and then sleeps on the word (a futex-class wait, no polling).
//
// While the process has one thread (the C library's own flag, which never
// turns back once a second thread was made), nobody can race for the word and
// plain loads and stores do, as the C library's mutexes do too. Creating a
// thread orders everything before it, so a section taken that way is seen
// held by the new thread, and its release, by then on the atomic path, wakes
// whoever queued behind it.
struct CritSecCore {
  std::atomic<int> word{0};

  bool try_take() {
    if (__libc_single_threaded) {
      if (word.load(std::memory_order_relaxed) != 0) return false;
      word.store(1, std::memory_order_relaxed);
      return true;
    }
    int expected = 0;
    return word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void take(ULONG_PTR spin) {
    if (!try_take()) take_contended(spin);
  }
  // Out of line, so that the uncontended paths stay small enough to need no
  // saved registers.
  [[gnu::noinline]] void take_contended(ULONG_PTR spin) {
    for (ULONG_PTR i = 0; i < spin; ++i) {
      if (word.load(std::memory_order_relaxed) == 0 && try_take()) return;
      __builtin_ia32_pause();
    }
    // Marked 2 from here on: whoever leaves next wakes one sleeper. Taking
    // the word as 2 is only over-cautious (one needless wake-up at most).
    while (word.exchange(2, std::memory_order_acquire) != 0) word.wait(2, std::memory_order_relaxed);
  }
  void give() {
    if (__libc_single_threaded && word.load(std::memory_order_relaxed) == 1) {
      word.store(0, std::memory_order_relaxed);
      return;
    }
    if (word.exchange(0, std::memory_order_release) == 2) wake_one();
  }
  [[gnu::noinline]] void wake_one() { word.notify_one(); }
};
static_assert(sizeof(CritSecCore) <= sizeof(CRITICAL_SECTION::Opaque));

CritSecCore* core(LPCRITICAL_SECTION cs) { return std::launder(reinterpret_cast<CritSecCore*>(cs->Opaque)); }

// The thread id, kept where reading it costs one load (GetCurrentThreadId's
// own cache sits behind a call and a guard).
thread_local HANDLE t_marker = nullptr;

[[gnu::noinline]] HANDLE first_self_marker() {
  t_marker = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
  return t_marker;
}

HANDLE self_marker() { return t_marker ? t_marker : first_self_marker(); }

class Semaphore final : public Waitable {
 public:
  Semaphore(LONG initial, LONG maximum) : _count(initial), _max(maximum) {}

  bool try_acquire_locked() override {
    if (_count == 0) return false;
    --_count;
    return true;
  }
  bool is_signaled_locked() const override { return _count > 0; }

  bool release(LONG n, LONG* previous) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (n <= 0 || n > _max - _count) {
      SetLastError(n <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
      return false;
    }
    if (previous) *previous = _count;
    _count += n;
    wake_waiters_locked();
    return true;
  }

 private:
  LONG _count;
  const LONG _max;
};

class Event final : public Waitable {
 public:
  Event(bool manual, bool initial) : _manual(manual), _set(initial) {}

  bool try_acquire_locked() override {
    if (!_set) return false;
    if (!_manual) _set = false;
    return true;
  }
  bool is_signaled_locked() const override { return _set; }

  void set(bool value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _set = value;
    if (value) wake_waiters_locked();
  }

 private:
  const bool _manual;
  bool _set;
};

}  // namespace

DWORD wait_handles(DWORD count, const HANDLE* handles, bool wait_all, DWORD milliseconds,
                   ExtraWaitSource* extra) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  Waitable* objects[MAXIMUM_WAIT_OBJECTS] = {};
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = reference_as<Waitable>(handles[i]);
    if (!objects[i]) {
      for (DWORD j = 0; j < i; ++j) objects[j]->drop_ref();
      return WAIT_FAILED;
    }
  }
  struct Releaser {
    Waitable** objects;
    DWORD count;
    ~Releaser() {
      for (DWORD i = 0; i < count; ++i) objects[i]->drop_ref();
    }
  } releaser{objects, count};
  return wait_on_ex(objects, count, wait_all, milliseconds, extra);
}

}  // namespace win32

using namespace win32;

extern "C" {

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  if (!cs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (injected_failure("InitializeCriticalSectionAndSpinCount")) return FALSE;
  new (cs->Opaque) CritSecCore;
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  cs->SpinCount = spin;
  return TRUE;
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) { InitializeCriticalSectionAndSpinCount(cs, 0); }

DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  DWORD previous = static_cast<DWORD>(cs->SpinCount);
  cs->SpinCount = spin;
  return previous;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
  HANDLE me = self_marker();
  if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == me) {
    ++cs->RecursionCount;
    return;
  }
  core(cs)->take(cs->SpinCount);
  __atomic_store_n(&cs->OwningThread, me, __ATOMIC_RELAXED);
  cs->RecursionCount = 1;
  cs->LockCount = 0;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  HANDLE me = self_marker();
  if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == me) {
    ++cs->RecursionCount;
    return TRUE;
  }
  if (!core(cs)->try_take()) return FALSE;
  __atomic_store_n(&cs->OwningThread, me, __ATOMIC_RELAXED);
  cs->RecursionCount = 1;
  cs->LockCount = 0;
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Leaving a section the caller does not hold is undefined on Windows; here
  // it is ignored rather than corrupting the lock.
  if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) != self_marker()) return;
  if (--cs->RecursionCount > 0) return;
  cs->LockCount = -1;
  __atomic_store_n(&cs->OwningThread, nullptr, __ATOMIC_RELAXED);
  core(cs)->give();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  core(cs)->~CritSecCore();
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCWSTR name) {
  if (maximum <= 0 || initial < 0 || initial > maximum || name) {
    SetLastError(name ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (injected_failure("CreateSemaphore")) return nullptr;
  return register_handle(new Semaphore(initial, maximum));
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCSTR name) {
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return CreateSemaphoreW(attributes, initial, maximum, nullptr);
}

BOOL WINAPI ReleaseSemaphore(HANDLE handle, LONG count, LPLONG previous) {
  if (injected_failure("ReleaseSemaphore")) return FALSE;
  Semaphore* semaphore = reference_as<Semaphore>(handle);
  if (!semaphore) return FALSE;
  bool ok = semaphore->release(count, previous);
  semaphore->drop_ref();
  return ok ? TRUE : FALSE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual, BOOL initial, LPCWSTR name) {
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (injected_failure("CreateEvent")) return nullptr;
  return register_handle(new Event(manual != FALSE, initial != FALSE));
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual, BOOL initial, LPCSTR name) {
  if (name) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return CreateEventW(attributes, manual, initial, nullptr);
}

static BOOL set_event_state(HANDLE handle, bool value) {
  Event* event = reference_as<Event>(handle);
  if (!event) return FALSE;
  event->set(value);
  event->drop_ref();
  return TRUE;
}

BOOL WINAPI SetEvent(HANDLE handle) { return set_event_state(handle, true); }
BOOL WINAPI ResetEvent(HANDLE handle) { return set_event_state(handle, false); }

DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL) {
  if (injected_failure("WaitForSingleObject")) return WAIT_FAILED;
  return wait_handles(1, &handle, false, milliseconds, nullptr);
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForSingleObjectEx(handle, milliseconds, FALSE);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds, BOOL) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (injected_failure("WaitForMultipleObjects")) return WAIT_FAILED;
  return wait_handles(count, handles, wait_all != FALSE, milliseconds, nullptr);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds) {
  return WaitForMultipleObjectsEx(count, handles, wait_all, milliseconds, FALSE);
}

}  // extern "C"
