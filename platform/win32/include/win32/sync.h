// Critical sections, semaphores, events and waits.
#pragma once

#include "win32/types.h"

// A critical section is recursive, as on Windows. The storage is opaque; the
// owner and recursion fields read like the Windows ones.
typedef struct _RTL_CRITICAL_SECTION {
  // 48 bytes, 8-byte aligned, hold the lock's real state; the fields after it are laid out like
  // the Windows ones.
  alignas(8) unsigned char Opaque[48];
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
// The same value as WAIT_ABANDONED; with several handles, the index of the abandoned one is added
// to it.
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_IO_COMPLETION 0x000000C0L
// All bits set, so it cannot be mistaken for WAIT_OBJECT_0 plus an index below
// MAXIMUM_WAIT_OBJECTS.
#define WAIT_FAILED 0xFFFFFFFFu
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT 258L
#endif
// The largest nCount WaitForMultipleObjects accepts.
#define MAXIMUM_WAIT_OBJECTS 64

#define SEMAPHORE_ALL_ACCESS 0x1F0003
#define EVENT_ALL_ACCESS 0x1F0003
#define SYNCHRONIZE 0x00100000L

#define STATUS_WAIT_0 ((DWORD)0x00000000L)
// The exit code a process reports while it is still running.
#define STILL_ACTIVE 259

extern "C" {
// Initialize before the first Enter, and Delete only after the last Leave.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
DWORD WINAPI SetCriticalSectionSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
// Recursive: every Enter by the owning thread needs its own Leave before another thread can enter.
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCSTR lpName);
HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCWSTR lpName);
BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount);

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable);
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL bAlertable);

}

// Interlocked operations: sequentially consistent, as on Windows.
inline LONG InterlockedIncrement(LONG volatile* a) { return __atomic_add_fetch(a, 1, __ATOMIC_SEQ_CST); }
// Returns the new value: decrementing 1 returns 0.
inline LONG InterlockedDecrement(LONG volatile* a) { return __atomic_sub_fetch(a, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* t, LONG v) { return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST); }
// Returns the value before the addition: adding 3 to 5 returns 5 and leaves 8.
inline LONG InterlockedExchangeAdd(LONG volatile* a, LONG v) { return __atomic_fetch_add(a, v, __ATOMIC_SEQ_CST); }
// On a match the builtin leaves comparand unchanged; on a mismatch it writes the current value
// into comparand. Either way comparand ends up holding the previous value: with *d = 4, comparand
// 4 and exchange 9, 9 is stored and 4 is returned; with *d = 7, nothing is stored and 7 is
// returned.
inline LONG InterlockedCompareExchange(LONG volatile* d, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(d, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
// The same rule as the 32-bit version, on 64-bit values.
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* d, LONGLONG exchange, LONGLONG comparand) {
  __atomic_compare_exchange_n(d, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
// The same rule on pointers: the swap happened only when the result equals the comparand passed
// in.
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* d, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(d, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* t, PVOID v) {
  return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
// Double-width compare-and-swap (cmpxchg16b): compares the 16 bytes at d
// (16-byte aligned) with comparand[1]:comparand[0]; on a match stores
// high:low. Always writes the value found into comparand. Answers 1 on a swap.
inline unsigned char InterlockedCompareExchange128(LONGLONG volatile* d, LONGLONG high, LONGLONG low,
                                                   LONGLONG* comparand) {
  using u128 = unsigned __int128;
  // Each half goes through ULONGLONG first, so a negative low half such as -1 fills only the low
  // 64 bits instead of sign-extending into the high half.
  u128 expected = (static_cast<u128>(static_cast<ULONGLONG>(comparand[1])) << 64) |
                  static_cast<ULONGLONG>(comparand[0]);
  u128 desired = (static_cast<u128>(static_cast<ULONGLONG>(high)) << 64) | static_cast<ULONGLONG>(low);
  // The builtin returns the 16 bytes found before the operation, whether or not it stored.
  u128 found = __sync_val_compare_and_swap(reinterpret_cast<volatile u128*>(d), expected, desired);
  comparand[0] = static_cast<LONGLONG>(static_cast<ULONGLONG>(found));
  comparand[1] = static_cast<LONGLONG>(static_cast<ULONGLONG>(found >> 64));
  return found == expected ? 1 : 0;
}
// A full two-way fence: no load or store moves across it.
inline void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

// The underscore spelling resolves to the same inline function.
#define _InterlockedCompareExchange128 InterlockedCompareExchange128
