// Per-thread services that need no object: identifiers, sleeping, yielding,
// the processor count, priority and debugger thread names. Thread
// identifiers are the Win32 ones; 0 is the invalid identifier.
//
//   nuv::sys::ThreadMgr::set_thread_name("nuv.task.Clock");
//   nuv::sys::ThreadMgr::sleep(0.05);
#pragma once

struct _EXCEPTION_POINTERS;

namespace nuv::sys {

class ThreadMgr {
 public:
  static unsigned get_current_thread_id();
  static unsigned get_invalid_thread_id() { return 0; }
  // Sleeps ceil(seconds * 1000) milliseconds; a negative duration sleeps 0.
  static void sleep(double seconds);
  static void yield();
  // Bits set in the process affinity mask; 1 when it cannot be read.
  static int count_processors();
  // Below 0 the lowest normal priority, 0 normal, above 0 time-critical.
  // 0 on success, -2946 on failure.
  static int set_priority(int priority);
  // Names the calling thread for a debugger; the UTF-8 name is converted to
  // the ANSI code page (characters without an equivalent are replaced).
  static void set_thread_name(const char* name_utf8);
};

// The process-wide structured-exception filter used by window procedures.
// Without a hook the verdict is 0: the exception passes on.
typedef int (*SehFilter)(_EXCEPTION_POINTERS* info);
void set_seh_filter(SehFilter filter);
int call_seh_filter(_EXCEPTION_POINTERS* info);

}  // namespace nuv::sys
