/*
 * Implements Windows threads on pthreads, with each thread kept as a waitable Thread kernel
 * object. CreateThread gives the object a second reference for the running thread, starts
 * trampoline and blocks until the new thread has published its kernel thread id. trampoline holds
 * at a gate while suspend_count is nonzero, then runs the start routine; FinishGuard records the
 * exit code, signals the handle and drops the running reference. Termination is cooperative:
 * TerminateThread sets a flag, opens the gate and wakes the thread's published waiter, and the
 * target leaves through pthread_exit once code that checks the flag sees it. TLS indexes live in a
 * global table whose per-index generation is matched against per-thread slots.
 */
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "kernel_object.h"
#include "stand_in.h"

namespace win32 {
namespace {

// The exception-free way a terminated thread leaves: pthread_exit unwinds the
// stack (destructors run), as glibc's forced unwinding does.
class Thread final : public Waitable {
 public:
  // The routine that trampoline runs once the gate opens; it is never run if termination was
  // requested first.
  LPTHREAD_START_ROUTINE start = nullptr;
  void* argument = nullptr;
  pthread_t pthread{};
  DWORD id = 0;

  // Start gate and suspension.
  std::mutex gate_mutex;
  std::condition_variable gate_cv;
  // CREATE_SUSPENDED sets this to 1, and SuspendThread only raises it when it is already positive,
  // so it can hold a thread only before its start routine.
  int suspend_count = 0;
  // trampoline sets this under gate_mutex. CreateThread waits for it, so the id is valid as soon
  // as CreateThread returns, even for a suspended thread.
  bool id_known = false;

  // Termination.
  std::atomic<bool> terminate{false};
  std::mutex waiter_mutex;
  // Set by publish_current_waiter under waiter_mutex, so that TerminateThread can wake a blocked
  // wait.
  Waiter* current_waiter = nullptr;

  // The first code stored wins. For example, TerminateThread(h, 5) stores 5, and the later
  // finish(0) from FinishGuard leaves it at 5.
  DWORD exit_code = STILL_ACTIVE;  // guarded by _mutex
  bool ended = false;              // guarded by _mutex
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
  std::u16string description;  // guarded by gate_mutex

  // The pthread is joinable: a satisfied wait joins it, so that the waiter
  // knows the thread has left the module's code (a host may unload the module
  // next, as Windows allows once the thread handle is signalled). A thread
  // nobody waited for is detached when its last reference goes.
  bool created = false;
  std::mutex join_mutex;
  bool joined = false;  // guarded by join_mutex

  // A pthread that nobody joined is detached here so that its resources are reclaimed; a pthread
  // that was never created is left alone.
  ~Thread() override {
    if (created && !joined) pthread_detach(pthread);
  }

  // Ending is permanent and acquiring does not consume it, so any number of waits on the handle
  // succeed.
  bool try_acquire_locked() override { return ended; }
  bool is_signaled_locked() const override { return ended; }
  void on_wait_satisfied() override {
    std::lock_guard<std::mutex> lock(join_mutex);
    // A thread waiting on its own handle cannot join itself, so it skips the join.
    if (!created || joined || pthread_equal(pthread, pthread_self())) return;
    pthread_join(pthread, nullptr);
    joined = true;
  }

  // Only the first call marks the thread ended and wakes waiters; any later call does nothing.
  void finish(DWORD code) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!ended) {
      if (exit_code == STILL_ACTIVE) exit_code = code;
      ended = true;
      wake_waiters_locked();
    }
  }
  DWORD read_exit_code() {
    std::lock_guard<std::mutex> lock(_mutex);
    return exit_code;
  }
  void set_exit_code_if_running(DWORD code) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!ended && exit_code == STILL_ACTIVE) exit_code = code;
  }
};

// Null on threads that CreateThread did not start, so the current-thread pseudo-handle names no
// Thread there.
thread_local Thread* t_self = nullptr;  // the stand-in thread object of this thread, if any
// Kept per thread so that GetThreadPriority on the current-thread handle works even where t_self
// is null.
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

// The kernel thread id, used as the Windows thread id and as the setpriority target, which on
// Linux applies to that one thread.
DWORD current_tid() { return static_cast<DWORD>(syscall(SYS_gettid)); }

// Runs on a normal return and also during pthread_exit unwinding, so every started thread signals
// its handle and gives back its running reference.
struct FinishGuard {
  Thread* thread;
  DWORD code = 0;
  ~FinishGuard() {
    thread->finish(code);
    thread->drop_ref();
  }
};

// t_self is set first so that calls made from inside the thread see it. The id is published before
// the gate wait, so CreateThread returns even while the thread is held.
void* trampoline(void* raw) {
  auto* thread = static_cast<Thread*>(raw);
  t_self = thread;
  FinishGuard guard{thread};
  {
    std::unique_lock<std::mutex> lock(thread->gate_mutex);
    thread->id = current_tid();
    thread->id_known = true;
    thread->gate_cv.notify_all();
    thread->gate_cv.wait(lock, [&] { return thread->suspend_count == 0 || thread->terminate.load(); });
  }
  // Terminated before it started: the start routine never runs, and the exit code stays the one
  // TerminateThread stored.
  if (thread->terminate.load()) return nullptr;
  guard.code = thread->start(thread->argument);
  return nullptr;
}

// The current-thread pseudo-handle maps to t_self. Any non-null result carries an added reference
// that the caller must drop; a handle to any other object type is released and reported as
// ERROR_INVALID_HANDLE.
Thread* thread_from(HANDLE handle) {
  if (handle == GetCurrentThread()) {
    if (t_self) t_self->add_ref();
    if (!t_self) SetLastError(ERROR_INVALID_HANDLE);
    return t_self;
  }
  KernelObject* object = reference_handle(handle);
  if (!object) return nullptr;
  if (auto* thread = dynamic_cast<Thread*>(object)) return thread;
  object->drop_ref();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// The generation of each index is raised on every alloc and free. For example, TlsAlloc gives
// index 0 with generation 1, a value is set under 1, TlsFree makes it 2, and a new TlsAlloc makes
// it 3; the old slot's 1 no longer matches, so it reads as null.
struct TlsTable {
  std::mutex mutex;
  std::array<bool, 1088> used{};
  std::array<uint64_t, 1088> generation{};
};
TlsTable& tls_table() {
  // Allocated once and never destroyed, so TLS calls made during static destruction still find the
  // table.
  static TlsTable* t = new TlsTable;
  return *t;
}
struct TlsSlot {
  uint64_t generation = 0;
  void* value = nullptr;
};
// Zero-initialised, and generation 0 never counts as live, so a slot this thread never set reads
// as null.
thread_local std::array<TlsSlot, 1088> t_tls{};

// The Windows priority is mapped to a nice value: idle or lower gives 19, lowest gives 10, other
// values below normal give 5, and normal and above give 0.
int nice_for_priority(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority <= THREAD_PRIORITY_LOWEST) return 10;
  if (priority < 0) return 5;
  return 0;  // raising above normal needs privileges Linux rarely grants: keep normal
}

}  // namespace

// Does nothing on threads without a Thread object.
void publish_current_waiter(Waiter* waiter) {
  if (!t_self) return;
  std::lock_guard<std::mutex> lock(t_self->waiter_mutex);
  t_self->current_waiter = waiter;
}

bool termination_requested() { return t_self && t_self->terminate.load(std::memory_order_relaxed); }

// pthread_exit unwinds the stack, so FinishGuard still signals the handle.
void end_terminated_thread() { pthread_exit(nullptr); }

}  // namespace win32

using namespace win32;

extern "C" {

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE start, LPVOID argument,
                           DWORD flags, LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (injected_failure("CreateThread")) return nullptr;
  auto* thread = new Thread;
  thread->start = start;
  thread->argument = argument;
  thread->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
  thread->add_ref();  // the running thread's own reference

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A request of 0 keeps the pthread default; any other size is raised to at least 64 KiB, so 4096
  // becomes 65536.
  if (stack_size > 0) pthread_attr_setstacksize(&attr, std::max<SIZE_T>(stack_size, 64 * 1024));
  int err = pthread_create(&thread->pthread, &attr, trampoline, thread);
  pthread_attr_destroy(&attr);
  // Set before the error check so that the destructor only detaches a pthread that exists.
  thread->created = err == 0;
  if (err != 0) {
    // The thread never ran, so both the running reference and the initial one are dropped.
    thread->drop_ref();
    thread->drop_ref();
    SetLastError(err == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : error_from_errno(err));
    return nullptr;
  }
  {
    std::unique_lock<std::mutex> lock(thread->gate_mutex);
    // Waits for trampoline to publish the id, so that *thread_id is filled and the registered
    // handle names a thread with a known id.
    thread->gate_cv.wait(lock, [&] { return thread->id_known; });
  }
  if (thread_id) *thread_id = thread->id;
  return register_handle(thread);
}

// On failure CreateThread returns null, so this returns 0 and the id stays 0.
uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size, unsigned(__stdcall* start)(void*), void* argument,
                                 unsigned flags, unsigned* thread_id) {
  DWORD id = 0;
  HANDLE handle = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size,
                               reinterpret_cast<LPTHREAD_START_ROUTINE>(start), argument, flags, &id);
  if (thread_id) *thread_id = id;
  return reinterpret_cast<uintptr_t>(handle);
}

void __cdecl _endthreadex(unsigned code) { ExitThread(code); }

// The code is kept unless one is already set; FinishGuard's finish(0) during the unwind does not
// replace it. On a thread without t_self, only pthread_exit happens.
void WINAPI ExitThread(DWORD code) {
  if (t_self) t_self->set_exit_code_if_running(code);
  pthread_exit(nullptr);
}

// Returns the count before the call and opens the gate when the count drops to 0; a count of 0 is
// returned unchanged.
DWORD WINAPI ResumeThread(HANDLE handle) {
  if (injected_failure("ResumeThread")) return static_cast<DWORD>(-1);
  Thread* thread = thread_from(handle);
  if (!thread) return static_cast<DWORD>(-1);
  DWORD previous;
  {
    std::lock_guard<std::mutex> lock(thread->gate_mutex);
    previous = static_cast<DWORD>(thread->suspend_count);
    if (thread->suspend_count > 0 && --thread->suspend_count == 0) thread->gate_cv.notify_all();
  }
  thread->drop_ref();
  return previous;
}

// For example, a suspended thread with count 1 returns 1 and goes to 2, so it then needs two
// ResumeThread calls. A thread that is already running gives -1 and ERROR_NOT_SUPPORTED.
DWORD WINAPI SuspendThread(HANDLE handle) {
  Thread* thread = thread_from(handle);
  if (!thread) return static_cast<DWORD>(-1);
  DWORD previous = static_cast<DWORD>(-1);
  {
    // Only a thread that has not started yet can be held here.
    std::lock_guard<std::mutex> lock(thread->gate_mutex);
    if (thread->suspend_count > 0) previous = static_cast<DWORD>(thread->suspend_count++);
  }
  thread->drop_ref();
  if (previous == static_cast<DWORD>(-1)) SetLastError(ERROR_NOT_SUPPORTED);
  return previous;
}

// The exit code is stored before the flag so that the thread's own finish cannot replace it.
// Notifying the gate releases a thread that has not started, and waking the waiter ends a blocked
// wait. When the target is the calling thread, the reference is dropped first, because exiting
// never returns.
BOOL WINAPI TerminateThread(HANDLE handle, DWORD code) {
  if (injected_failure("TerminateThread")) return FALSE;
  Thread* thread = thread_from(handle);
  if (!thread) return FALSE;
  thread->set_exit_code_if_running(code);
  thread->terminate.store(true);
  {
    std::lock_guard<std::mutex> lock(thread->gate_mutex);
    thread->gate_cv.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(thread->waiter_mutex);
    if (thread->current_waiter) thread->current_waiter->wake();
  }
  bool self = thread == t_self;
  thread->drop_ref();
  if (self) end_terminated_thread();
  return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE handle, LPDWORD code) {
  Thread* thread = thread_from(handle);
  if (!thread) return FALSE;
  if (code) *code = thread->read_exit_code();
  thread->drop_ref();
  return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE handle) {
  // Answered directly, so this works on threads without a Thread object.
  if (handle == GetCurrentThread()) return GetCurrentThreadId();
  Thread* thread = thread_from(handle);
  if (!thread) return 0;
  DWORD id = thread->id;
  thread->drop_ref();
  return id;
}

HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }
// Cached per thread; it is the same gettid value that trampoline publishes, so CreateThread's id
// matches the thread's own view.
DWORD WINAPI GetCurrentThreadId(void) {
  thread_local DWORD id = current_tid();
  return id;
}
HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

// The current-thread path needs no Thread object. A priority above normal is stored as given, but
// its nice value stays 0.
BOOL WINAPI SetThreadPriority(HANDLE handle, int priority) {
  if (injected_failure("SetThreadPriority")) return FALSE;
  bool current = handle == GetCurrentThread();
  Thread* thread = current ? nullptr : thread_from(handle);
  if (!current && !thread) return FALSE;
  if (current) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), nice_for_priority(priority));
    t_priority = priority;
    if (t_self) t_self->priority.store(priority);
  } else {
    thread->priority.store(priority);
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread->id), nice_for_priority(priority));
    thread->drop_ref();
  }
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE handle) {
  if (handle == GetCurrentThread()) return t_priority;
  Thread* thread = thread_from(handle);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  int priority = thread->priority.load();
  thread->drop_ref();
  return priority;
}

// Only the first 64 CPUs are mapped in either direction. The previous mask is returned, and a mask
// of 0 or any pthread failure returns 0.
DWORD_PTR WINAPI SetThreadAffinityMask(HANDLE handle, DWORD_PTR mask) {
  if (injected_failure("SetThreadAffinityMask")) return 0;
  if (mask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  pthread_t target;
  Thread* thread = nullptr;
  if (handle == GetCurrentThread()) {
    target = pthread_self();
  } else {
    thread = thread_from(handle);
    if (!thread) return 0;
    target = thread->pthread;
  }
  cpu_set_t old_set, new_set;
  CPU_ZERO(&old_set);
  CPU_ZERO(&new_set);
  DWORD_PTR previous = 0;
  int err = pthread_getaffinity_np(target, sizeof(old_set), &old_set);
  if (err == 0) {
    for (int i = 0; i < 64; ++i)
      if (CPU_ISSET(i, &old_set)) previous |= DWORD_PTR(1) << i;
    for (int i = 0; i < 64; ++i)
      if (mask & (DWORD_PTR(1) << i)) CPU_SET(i, &new_set);
    err = pthread_setaffinity_np(target, sizeof(new_set), &new_set);
  }
  if (thread) thread->drop_ref();
  if (err != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return previous;
}

BOOL WINAPI GetProcessAffinityMask(HANDLE, PDWORD_PTR process_mask, PDWORD_PTR system_mask) {
  if (injected_failure("GetProcessAffinityMask")) return FALSE;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) {
    set_error_from_errno(errno);
    return FALSE;
  }
  DWORD_PTR mask = 0;
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &set)) mask |= DWORD_PTR(1) << i;
  if (process_mask) *process_mask = mask;
  // For example, 12 configured processors give 0xFFF, and 64 or more set every bit.
  if (system_mask) {
    long n = sysconf(_SC_NPROCESSORS_CONF);
    *system_mask = n >= 64 ? ~DWORD_PTR(0) : ((DWORD_PTR(1) << n) - 1);
  }
  return TRUE;
}

HRESULT WINAPI SetThreadDescription(HANDLE handle, PCWSTR text) {
  if (!text) return E_INVALIDARG;
  std::u16string name(wide_view(text));
  std::string utf8 = utf16_to_utf8(name);
  if (utf8.size() > 15) utf8.resize(15);  // the kernel keeps 15 bytes
  // The full description is stored; only the kernel's thread name is cut to 15 bytes.
  if (handle == GetCurrentThread()) {
    pthread_setname_np(pthread_self(), utf8.c_str());
    if (t_self) {
      std::lock_guard<std::mutex> lock(t_self->gate_mutex);
      t_self->description = name;
    }
    return S_OK;
  }
  Thread* thread = thread_from(handle);
  if (!thread) return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> lock(thread->gate_mutex);
    thread->description = name;
  }
  pthread_setname_np(thread->pthread, utf8.c_str());
  thread->drop_ref();
  return S_OK;
}

// A Thread keeps its full description. The current thread without a Thread object falls back to
// the kernel name, which is at most 15 bytes.
HRESULT WINAPI GetThreadDescription(HANDLE handle, PWSTR* text) {
  if (!text) return E_INVALIDARG;
  std::u16string name;
  Thread* thread = thread_from(handle);
  if (thread) {
    std::lock_guard<std::mutex> lock(thread->gate_mutex);
    name = thread->description;
  } else if (handle == GetCurrentThread()) {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = utf8_to_utf16(buffer);
  } else {
    return E_INVALIDARG;
  }
  if (thread) thread->drop_ref();
  // Freed with LocalFree on Windows; here with free().
  auto* out = static_cast<WCHAR*>(malloc((name.size() + 1) * sizeof(WCHAR)));
  if (!out) return E_OUTOFMEMORY;
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *text = out;
  return S_OK;
}

// Reports whether sched_yield succeeded, not whether another thread ran.
BOOL WINAPI SwitchToThread(void) { return sched_yield() == 0 ? TRUE : FALSE; }

void WINAPI Sleep(DWORD milliseconds) { SleepEx(milliseconds, FALSE); }

// A zero wait is the point where a terminated thread with nothing else to wait on exits, before it
// yields.
DWORD WINAPI SleepEx(DWORD milliseconds, BOOL) {
  if (milliseconds == 0) {
    if (termination_requested()) end_terminated_thread();
    sched_yield();
    return 0;
  }
  sleep_ms(milliseconds);
  return 0;
}

// Takes the lowest free index and raises its generation, so values left under an earlier
// allocation of that index are not visible.
DWORD WINAPI TlsAlloc(void) {
  auto& t = tls_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (DWORD i = 0; i < t.used.size(); ++i) {
    if (!t.used[i]) {
      t.used[i] = true;
      ++t.generation[i];
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL WINAPI TlsFree(DWORD index) {
  auto& t = tls_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (index >= t.used.size() || !t.used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.used[index] = false;
  ++t.generation[index];  // every thread's old value is forgotten
  return TRUE;
}

// Returns 0 for an unused index, which TlsGetValue reads as no value and TlsSetValue rejects.
static uint64_t tls_generation(DWORD index) {
  auto& t = tls_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.used[index] ? t.generation[index] : 0;
}

LPVOID WINAPI TlsGetValue(DWORD index) {
  if (index >= t_tls.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t generation = tls_generation(index);
  // Clearing the error lets a caller tell a stored null apart from a failure.
  SetLastError(ERROR_SUCCESS);
  const TlsSlot& slot = t_tls[index];
  return generation != 0 && slot.generation == generation ? slot.value : nullptr;
}

BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
  uint64_t generation = index < t_tls.size() ? tls_generation(index) : 0;
  if (generation == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The slot records the generation it was set under, so a later TlsFree makes it stale in every
  // thread.
  t_tls[index] = TlsSlot{generation, value};
  return TRUE;
}

}  // extern "C"
