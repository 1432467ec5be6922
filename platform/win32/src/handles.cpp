#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unordered_map>

#include "kernel_object.h"
#include "stand_in.h"

namespace win32 {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<KernelObject*, int> open;  // object -> open handle count
};

long futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // lives until exit, also for late closes
  return *t;
}

}  // namespace

HANDLE register_handle(KernelObject* object) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.open.emplace(object, 1);
  return static_cast<HANDLE>(object);
}

KernelObject* reference_handle(HANDLE handle) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.open.find(static_cast<KernelObject*>(handle));
  if (it == t.open.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  it->first->add_ref();
  return it->first;
}

bool close_handle(HANDLE handle) {
  KernelObject* object = nullptr;
  {
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.open.find(static_cast<KernelObject*>(handle));
    if (it == t.open.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    if (--it->second > 0) return true;
    object = it->first;
    t.open.erase(it);
  }
  object->drop_ref();
  return true;
}

void duplicate_handle(HANDLE handle) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.open.find(static_cast<KernelObject*>(handle));
  if (it != t.open.end()) ++it->second;
}

void Waiter::wake_sleeper() { futex(&state, FUTEX_WAKE_PRIVATE, 1, nullptr); }

void Waitable::add_waiter(Waiter* waiter) { _waiters.push_back(waiter); }

void Waitable::remove_waiter(Waiter* waiter) {
  for (size_t i = 0; i < _waiters.size(); ++i) {
    if (_waiters[i] == waiter) {
      _waiters[i] = _waiters.back();
      _waiters.pop_back();
      return;
    }
  }
}

void Waitable::wake_waiters_locked() {
  for (Waiter* w : _waiters) w->wake();
}

namespace {

// Takes all objects' signals at once, or none.
bool try_acquire_all(Waitable* const* objects, DWORD count) {
  std::vector<Waitable*> sorted(objects, objects + count);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (Waitable* w : sorted) w->mutex().lock();
  bool all = true;
  for (Waitable* w : sorted) all = all && w->is_signaled_locked();
  if (all)
    for (Waitable* w : sorted) w->try_acquire_locked();
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) (*it)->mutex().unlock();
  return all;
}

int try_acquire_any(Waitable* const* objects, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    std::lock_guard<std::mutex> lock(objects[i]->mutex());
    if (objects[i]->try_acquire_locked()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

namespace {

DWORD wait_on_objects(Waitable* const* objects, DWORD count, bool wait_all, DWORD milliseconds, ExtraWaitSource* extra);

}  // namespace

DWORD wait_on_ex(Waitable* const* objects, DWORD count, bool wait_all, DWORD milliseconds, ExtraWaitSource* extra) {
  const DWORD result = wait_on_objects(objects, count, wait_all, milliseconds, extra);
  if (result - WAIT_OBJECT_0 < count) {  // WAIT_OBJECT_0 is 0: one unsigned test covers both ends
    if (wait_all) {
      for (DWORD i = 0; i < count; ++i) objects[i]->on_wait_satisfied();
    } else {
      objects[result - WAIT_OBJECT_0]->on_wait_satisfied();
    }
  }
  return result;
}

namespace {

using WaitClock = std::chrono::steady_clock;

// How long a waiter watches its word before it sleeps. A reply to a request
// just sent usually comes within this, and is then taken without a system
// call on either side and without the scheduler's wake-up delay; a longer
// wait costs this much processor time once. Then it sleeps on the word
// rather than yielding its processor: on a busy machine a yield may give the
// processor away for a whole time slice to some other program, where a
// sleep is woken as soon as the thread it waits for wakes it.
constexpr auto kBusySpinTime = std::chrono::microseconds(10);

// Waits until the waiter is woken (true) or the deadline passes (false).
bool wait_for_wake(Waiter& waiter, bool spin, bool forever, WaitClock::time_point deadline) {
  const auto start = WaitClock::now();
  const auto limit = forever ? WaitClock::time_point::max() : deadline;
  const auto busy_end = std::min(start + kBusySpinTime, limit);
  for (int i = 0; spin; ++i) {
    if (waiter.state.load(std::memory_order_acquire) == Waiter::WOKEN) return true;
    // The clock is read every so often only: it costs more than a pause.
    if ((i & 15) == 15 && WaitClock::now() >= busy_end) break;
    __builtin_ia32_pause();
  }
  for (;;) {
    uint32_t state = waiter.state.load(std::memory_order_acquire);
    if (state == Waiter::WOKEN) return true;
    if (state == Waiter::AWAKE &&
        !waiter.state.compare_exchange_strong(state, Waiter::ASLEEP, std::memory_order_acquire))
      continue;  // woken meanwhile
    timespec relative{};
    const timespec* timeout = nullptr;
    if (!forever) {
      const auto left = deadline - WaitClock::now();
      if (left <= WaitClock::duration::zero()) {
        uint32_t asleep = Waiter::ASLEEP;
        if (waiter.state.compare_exchange_strong(asleep, Waiter::AWAKE, std::memory_order_acquire)) return false;
        return true;  // woken at the last moment
      }
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      relative.tv_sec = static_cast<time_t>(ns / 1000000000);
      relative.tv_nsec = static_cast<long>(ns % 1000000000);
      timeout = &relative;
    }
    // Returns at once when the word is no longer ASLEEP (a wake came first).
    futex(&waiter.state, FUTEX_WAIT_PRIVATE, Waiter::ASLEEP, timeout);
  }
}

DWORD wait_on_objects(Waitable* const* objects, DWORD count, bool wait_all, DWORD milliseconds, ExtraWaitSource* extra) {
  auto attempt = [&]() -> DWORD {
    if (count > 0) {
      if (wait_all) {
        if (try_acquire_all(objects, count)) return WAIT_OBJECT_0;
      } else {
        int i = try_acquire_any(objects, count);
        if (i >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      }
    }
    if (extra && extra->ready()) return WAIT_OBJECT_0 + count;
    return WAIT_TIMEOUT;
  };

  if (termination_requested()) end_terminated_thread();
  DWORD result = attempt();
  if (result != WAIT_TIMEOUT || milliseconds == 0) return result;

  Waiter waiter;
  for (DWORD i = 0; i < count; ++i) {
    std::lock_guard<std::mutex> lock(objects[i]->mutex());
    objects[i]->add_waiter(&waiter);
  }
  if (extra) extra->set_waiter(&waiter);
  publish_current_waiter(&waiter);

  auto unregister = [&]() {
    publish_current_waiter(nullptr);
    if (extra) extra->set_waiter(nullptr);
    for (DWORD i = 0; i < count; ++i) {
      std::lock_guard<std::mutex> lock(objects[i]->mutex());
      objects[i]->remove_waiter(&waiter);
    }
  };

  const bool forever = milliseconds == INFINITE;
  const auto deadline = WaitClock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
  for (;;) {
    if (termination_requested()) {
      unregister();
      end_terminated_thread();
    }
    result = attempt();
    if (result != WAIT_TIMEOUT) break;
    // A state change after the attempt above sets the word before we look
    // at it; one before it was seen by the attempt. A plain sleep (nothing
    // to wait for but the end of the thread) sleeps without spinning.
    if (!wait_for_wake(waiter, count > 0 || extra, forever, deadline)) {
      result = attempt();
      break;
    }
    waiter.state.store(Waiter::AWAKE, std::memory_order_relaxed);
  }
  unregister();
  return result;
}

}  // namespace

DWORD wait_on(Waitable* const* objects, DWORD count, bool wait_all, DWORD milliseconds) {
  return wait_on_ex(objects, count, wait_all, milliseconds, nullptr);
}

void sleep_ms(DWORD milliseconds) { wait_on(nullptr, 0, false, milliseconds); }

}  // namespace win32

using namespace win32;

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
  if (win32::injected_failure("CloseHandle")) return FALSE;
  if (hObject == GetCurrentThread() || hObject == GetCurrentProcess()) return TRUE;
  return close_handle(hObject) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI DuplicateHandle(HANDLE, HANDLE hSourceHandle, HANDLE, LPHANDLE lpTargetHandle, DWORD, BOOL,
                                       DWORD dwOptions) {
  KernelObject* object = reference_handle(hSourceHandle);
  if (!object || !lpTargetHandle) {
    if (object) object->drop_ref();
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Handles are the objects' addresses here: a duplicate is the same value,
  // counted once more in the table.
  object->drop_ref();
  *lpTargetHandle = hSourceHandle;
  if (!(dwOptions & DUPLICATE_CLOSE_SOURCE)) duplicate_handle(hSourceHandle);
  return TRUE;
}
