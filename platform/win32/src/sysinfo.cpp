/*
 * Implements the Windows time and system-information calls on the host. A FILETIME is a count of
 * 100-nanosecond ticks since 1 January 1601, read from CLOCK_REALTIME and shifted by the days
 * between 1601 and 1970. A SYSTEMTIME is split from those ticks through a day-count to
 * calendar-date conversion that starts each year in March, and SystemTimeToFileTime runs the same
 * conversion the other way. The local variants add the host's current UTC offset. The version and
 * system-information calls report fixed values, apart from the page size and processor counts,
 * which come from the host.
 */
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "stand_in.h"

namespace {

// A FILETIME tick is 100 nanoseconds, so there are 10,000,000 per second and 864,000,000,000 per
// day.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Days from 1 January 1601 to 1 January 1970.
constexpr int64_t kDaysTo1970 = 134774;

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March so that a leap day falls at its end. For example, 1970-01-01
  // becomes year 1969, era 4, yoe 369 and doy 306, which gives doe 135080; 4 * 146097 + 135080 is
  // 719468, and subtracting 719468 gives day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same March-based year. For example, z = 0 becomes
// 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10; that yields day 1, month 1, and the year
// 1969 is moved forward to 1970.
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// A Gregorian leap year: 2000 is one, 1900 is not.
bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_length(int y, int m) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : lengths[m - 1];
}

// Joins the two 32-bit halves, read as signed, so a time with the top bit set comes out negative.
int64_t ticks_of(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

void set_ticks(FILETIME& t, int64_t ticks) {
  t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
}

// 134774 days is 11,644,473,600 seconds, which are added to the Unix seconds; tv_nsec / 100
// supplies the sub-second ticks.
int64_t now_ticks() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (static_cast<int64_t>(ts.tv_sec) + kDaysTo1970 * 86400) * kTicksPerSecond + ts.tv_nsec / 100;
}

// The offset of local time from UTC now, in ticks (Windows applies the
// current offset to any file time, whatever its date).
int64_t local_offset_ticks() {
  // tm_gmtoff is in seconds east of UTC, so +3600 gives 36,000,000,000 ticks. If localtime_r
  // fails, the offset is 0 and local time equals UTC.
  time_t now = time(nullptr);
  tm local;
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

// Example: ticks of 134774 days plus 36,000,000,000 give 1970-01-01 at 01:00:00.000, and (134774 +
// 1) % 7 = 4 is Thursday, counting Sunday as 0.
void system_time_from_ticks(int64_t ticks, SYSTEMTIME& st) {
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  int64_t y;
  unsigned m, d;
  civil_from_days(days - kDaysTo1970, y, m, d);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1 January 1601 was a Monday
  st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond) % 60);
  st.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  st.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
}

// Every field not set below stays zero because of the memset. The page size falls back to 4096 if
// sysconf fails, and the processor count falls back to 1.
void fill_system_info(LPSYSTEM_INFO info) {
  std::memset(info, 0, sizeof *info);
  info->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  long page = sysconf(_SC_PAGESIZE);
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  int cpus = get_nprocs();
  info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
  // The low n bits are set, so 8 processors give 0xFF; at 64 or more processors every bit is set,
  // which avoids shifting by the full width.
  info->dwActiveProcessorMask =
      info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
  info->dwProcessorType = PROCESSOR_AMD_X8664;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

}  // namespace

using win32::injected_failure;

extern "C" {

void WINAPI GetSystemTimeAsFileTime(LPFILETIME out) {
  if (out) set_ticks(*out, now_ticks());
}

void WINAPI GetSystemTime(LPSYSTEMTIME out) {
  if (out) system_time_from_ticks(now_ticks(), *out);
}

void WINAPI GetLocalTime(LPSYSTEMTIME out) {
  if (out) system_time_from_ticks(now_ticks() + local_offset_ticks(), *out);
}

// Each field is range-checked, and the day is checked against its month, so 1900-02-29 fails.
// wDayOfWeek is neither checked nor used.
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME out) {
  if (injected_failure("SystemTimeToFileTime")) return FALSE;
  if (!st || !out || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > month_length(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
      st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = days_from_civil(st->wYear, st->wMonth, st->wDay) + kDaysTo1970;
  int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
  set_ticks(*out, seconds * kTicksPerSecond + st->wMilliseconds * int64_t(10000));
  return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME out) {
  if (injected_failure("FileTimeToSystemTime")) return FALSE;
  if (!ft || !out || ticks_of(*ft) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  system_time_from_ticks(ticks_of(*ft), *out);
  return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME out) {
  if (injected_failure("FileTimeToLocalFileTime")) return FALSE;
  if (!ft || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  set_ticks(*out, ticks_of(*ft) + local_offset_ticks());
  return TRUE;
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* ft, LPFILETIME out) {
  if (injected_failure("LocalFileTimeToFileTime")) return FALSE;
  if (!ft || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  set_ticks(*out, ticks_of(*ft) - local_offset_ticks());
  return TRUE;
}

// The comparison is unsigned, so a time with its top bit set sorts after every other time rather
// than before.
LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = static_cast<uint64_t>(ticks_of(*a)), y = static_cast<uint64_t>(ticks_of(*b));
  return x < y ? -1 : x > y ? 1 : 0;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (injected_failure("GetVersionExA")) return FALSE;
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Only the two structure sizes pass the check above. Everything after the size field is zeroed,
  // which keeps dwOSVersionInfoSize as the caller set it.
  const DWORD size = info->dwOSVersionInfoSize;
  std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  if (size == sizeof(OSVERSIONINFOEXA)) reinterpret_cast<LPOSVERSIONINFOEXA>(info)->wProductType = VER_NT_WORKSTATION;
  return TRUE;
}

// The build sits in the high word, the minor version in bits 8 to 15 and the major version in the
// low byte, matching what GetVersionExA fills in.
DWORD WINAPI GetVersion(void) { return (19045u << 16) | (0u << 8) | 10u; }

void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
  if (info) fill_system_info(info);
}

// Gives the same result as GetSystemInfo.
void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info) {
  if (info) fill_system_info(info);
}

// The program is a 64-bit process on a 64-bit system: never under WOW64.
BOOL WINAPI IsWow64Process(HANDLE, PBOOL wow64) {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wow64 = FALSE;
  return TRUE;
}

}  // extern "C"
