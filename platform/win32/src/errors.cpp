/*
 * Emulates the Windows per-thread last-error value, the debug output calls and the errno-to-error
 * mapping on Linux, and lets tests make named API calls fail on demand. Tests arm failures with
 * inject_failure; each emulated API asks injected_failure with its own name before doing any work,
 * and an armed entry sets the last error and is used up after its count of calls. The failure
 * table and the debug sink live in one process-wide TestControls guarded by one mutex. The atomic
 * flag lets calls skip the lock whenever no failure is armed.
 */
#include <atomic>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "stand_in.h"
#include "win32/seams.h"
#include "win32/world.h"

namespace {

// One value per thread, as on Windows, so one thread's failure never overwrites what another
// thread reads back with GetLastError.
thread_local DWORD t_last_error = 0;

// The error a failing call sets, and how many more calls to that function fail.
struct Injection {
  uint32_t error;
  int count;
};

struct TestControls {
  std::mutex mutex;
  std::map<std::string, Injection> failures;
  // Mirrors whether failures is non-empty; it is read without the mutex, so the common path costs
  // one relaxed load.
  std::atomic<bool> any_failure{false};
  std::function<void(const std::string&)> debug_sink;
};

TestControls& controls() {
  // Allocated once and never destroyed, so calls made while static objects are being torn down
  // still find it.
  static TestControls* c = new TestControls;
  return *c;
}

}  // namespace

extern "C" DWORD WINAPI GetLastError(void) { return t_last_error; }
extern "C" void WINAPI SetLastError(DWORD code) { t_last_error = code; }

namespace win32 {

// Each hit uses up one failure: an entry armed with count 2 fails the next two calls and is then
// erased. A count of 0 or less still fails once, because the decrement comes before the test. The
// flag is cleared only when the last entry goes.
bool injected_failure(const char* function) {
  auto& c = controls();
  if (!c.any_failure.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.failures.find(function);
  if (it == c.failures.end()) return false;
  SetLastError(it->second.error);
  if (--it->second.count <= 0) c.failures.erase(it);
  if (c.failures.empty()) c.any_failure.store(false);
  return true;
}

// Errors not listed here map to ERROR_INVALID_FUNCTION. Some errnos share an answer: EACCES, EPERM
// and EISDIR all give ERROR_ACCESS_DENIED.
DWORD error_from_errno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSYS:
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOMEDIUM: return ERROR_CANNOT_MAKE;  // no trash can keep the item
    case EADDRINUSE: return ERROR_TOO_MANY_NAMES;  // kEveryNameTaken: every private name beside the item taken
    case ENOTUNIQ: return ERROR_FILE_INVALID;      // kCopyExchanged: another file put at the copy's name
    default: return ERROR_INVALID_FUNCTION;
  }
}

// Empty when the variable is unset.
std::string world_folder() {
  const char* value = std::getenv(win32::kWorldVariable);
  return value ? std::string(value) : std::string();
}

}  // namespace win32

namespace win32::seams {

// Re-arming a function replaces its earlier entry and count; it does not add to them.
void inject_failure(const char* function, uint32_t error, int count) {
  auto& c = controls();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.failures[function] = Injection{error, count};
  c.any_failure.store(true);
}

void clear_injected_failures() {
  auto& c = controls();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.failures.clear();
  c.any_failure.store(false);
}

void set_debug_sink(std::function<void(const std::string&)> sink) {
  auto& c = controls();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.debug_sink = std::move(sink);
}

}  // namespace win32::seams

// The sink is copied under the lock and called after the lock is released, so a sink may itself
// call set_debug_sink without deadlocking on the non-recursive mutex.
extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  auto& c = controls();
  std::function<void(const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    sink = c.debug_sink;
  }
  if (sink) {
    sink(text);
  } else {
    std::fputs(text, stderr);
  }
}

extern "C" void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  // Converted to UTF-8 and passed through the narrow path, so it reaches the same sink.
  OutputDebugStringA(win32::utf16_to_utf8(win32::wide_view(text)).c_str());
}

extern "C" BOOL WINAPI IsDebuggerPresent(void) { return FALSE; }
// With no debugger to break into, the process ends.
extern "C" void WINAPI DebugBreak(void) { std::abort(); }
