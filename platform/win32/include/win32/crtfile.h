// C-runtime file functions that take Windows paths (mapped by the stand-in),
// and the ANSI form of the call that replaces a file by another.
#pragma once

#include <cstdio>

#include "win32/file.h"
#include "win32/types.h"

#ifndef _SH_DENYRW
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#endif

extern "C" {
// Opens a file like fopen; the sharing flag is accepted (POSIX files are
// always shared).
FILE* __cdecl _fsopen(const char* filename, const char* mode, int shflag);
int __cdecl _unlink(const char* filename);
BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
}
