#include "nuv/sys/ThreadMgr.h"

#include <windows.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "nuv/sys/ConvString.h"
#include "nuv/util/log_fmt.h"

#ifdef __MINGW32__
// mingw-w64's headers may lack this kernel32 function (Windows 10, 1607 on);
// its import library has it. A matching declaration in the header is harmless.
extern "C" __declspec(dllimport) HRESULT WINAPI SetThreadDescription(HANDLE thread, PCWSTR description);
#endif

namespace nuv::sys {

unsigned ThreadMgr::get_current_thread_id() { return GetCurrentThreadId(); }

void ThreadMgr::sleep(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  double ms = std::ceil(seconds * 1000.0);
  Sleep(ms < double(INFINITE) ? static_cast<DWORD>(ms) : INFINITE - 1);
}

void ThreadMgr::yield() { SwitchToThread(); }

int ThreadMgr::count_processors() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 1;
  return std::popcount(static_cast<uint64_t>(process_mask));
}

int ThreadMgr::set_priority(int priority) {
  int level = priority < 0   ? THREAD_PRIORITY_LOWEST
              : priority > 0 ? THREAD_PRIORITY_TIME_CRITICAL
                             : THREAD_PRIORITY_NORMAL;
  HANDLE self = GetCurrentThread();
  if (SetThreadPriority(self, level)) return 0;
  DWORD error = GetLastError();
  util::log_fmt(2, NUV_LOG_SRC, __LINE__,
                "set_priority(): failed on handle 0x%1X%. Returned Windows error code 0x%2rm8w0X%.",
                reinterpret_cast<uintptr_t>(self), error);
  return -2946;
}

void ThreadMgr::set_thread_name(const char* name_utf8) {
  // Debuggers show the name in the ANSI code page; this platform names the
  // thread through its description, so the ANSI text goes back to UTF-16.
  std::string native;
  ConvString_conv_utf8_to_native(native, name_utf8 ? name_utf8 : "", true);
  int length = MultiByteToWideChar(CP_ACP, 0, native.c_str(), -1, nullptr, 0);
  if (length <= 0) return;
  std::u16string wide(static_cast<size_t>(length), u'\0');
  // The API's WCHAR is a 16-bit UTF-16 unit on Windows, the same bits as char16_t.
  static_assert(sizeof(WCHAR) == sizeof(char16_t));
  if (MultiByteToWideChar(CP_ACP, 0, native.c_str(), -1, reinterpret_cast<LPWSTR>(wide.data()), length) <= 0) return;
  SetThreadDescription(GetCurrentThread(), reinterpret_cast<PCWSTR>(wide.c_str()));
}

namespace {
std::atomic<SehFilter> g_seh_filter{nullptr};
}

void set_seh_filter(SehFilter filter) { g_seh_filter.store(filter); }

int call_seh_filter(_EXCEPTION_POINTERS* info) {
  SehFilter filter = g_seh_filter.load();
  return filter ? filter(info) : 0;
}

}  // namespace nuv::sys
