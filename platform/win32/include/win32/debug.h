// Debug output and handles shared by every kernel object.
#pragma once

#include "win32/types.h"

extern "C" {
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
BOOL WINAPI CloseHandle(HANDLE hObject);
// DUPLICATE_CLOSE_SOURCE and DUPLICATE_SAME_ACCESS, defined below, go in dwOptions; with
// SAME_ACCESS, dwDesiredAccess is ignored.
BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);
BOOL WINAPI IsDebuggerPresent(void);
void WINAPI DebugBreak(void);
}

// The options are single bits and may be combined (3 means both).
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
