// Files, folders, file times and paths through the wide Windows functions.
//
// Paths come in Windows form ("C:\x", "Z:\home\u\x") or as host paths
// ("/home/u/x"); '\' and '/' both separate, and answers are in Windows form.
// Opened files are kernel objects with their sharing rules checked within
// the process. The read-only attribute is a file without any write bit: as on
// Windows, it refuses writing and deleting to everyone, the super-user too.
// Symbolic links answer FILE_ATTRIBUTE_REPARSE_POINT; removing one removes
// the link, never what it points to.
#pragma once

#include "win32/types.h"
#include "win32/sysinfo.h"

// The generic rights sit in the top four bits, so they never overlap the specific FILE_ rights
// below and can be ORed with them into dwDesiredAccess.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define DELETE 0x00010000L

// Share modes are bits combined into dwShareMode; 0 shares nothing, so any further opening of the
// same file within the process conflicts.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// Dispositions are plain numbers from 1 to 5, not bits: exactly one is passed, and ORing two gives
// a different disposition, e.g. CREATE_NEW | CREATE_ALWAYS is 3, OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

// Attributes are bits in a DWORD, and several may be set at once, e.g. a hidden folder answers
// 0x12.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
// All bits are set, so a failed GetFileAttributesW would also test as DIRECTORY, READONLY and
// every other flag; compare against this before testing bits.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// These flags share CreateFileW's dwFlagsAndAttributes word with the attribute bits, and their
// bits lie above every FILE_ATTRIBUTE_ value defined here.
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000

// The origin a file-pointer move is measured from: start, current position or end.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// This equals 0xFFFFFFFF, which is also a legal low half of a position when a high half is in use,
// so the value alone cannot tell failure apart.
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
// GetFileSize answers the low 32 bits, so a file of 0x1FFFFFFFF bytes also gives 0xFFFFFFFF here,
// with 1 in the high half.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

// MoveFileExW flags are single bits and may be combined.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008

#ifndef ERROR_NEGATIVE_SEEK
// Defined only when no earlier header has done so, so the two definitions cannot clash.
#define ERROR_NEGATIVE_SEEK 131L
#endif

// Sizes and indexes are split into halves: size = nFileSizeHigh * 2^32 + nFileSizeLow, e.g. 5 GiB
// is High 1, Low 0x40000000.
typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *PBY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  // A fixed MAX_PATH array; the name with its terminator must fit within it.
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// Overlapped (asynchronous) file access is not supported: ReadFile and
// WriteFile refuse a record.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  // Offset and OffsetHigh share storage with Pointer, so setting one overwrites the other.
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

extern "C" {
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
// The low half of the distance is signed; when lpDistanceToMoveHigh is given, the two together
// form one signed 64-bit distance.
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
// The 64-bit form answers success as a BOOL, which avoids the ambiguous INVALID_SET_FILE_POINTER
// return.
BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod);
BOOL WINAPI SetEndOfFile(HANDLE hFile);
// The high half goes to lpFileSizeHigh when that is non-null; otherwise only the low 32 bits are
// reported.
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime);
BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime);

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
// When bFailIfExists is TRUE, an existing destination makes the copy fail instead of being
// overwritten.
BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

// The returned handle is passed to FindNextFileW until it answers FALSE, and must then be closed
// with FindClose, not with CloseHandle.
HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL WINAPI FindClose(HANDLE hFindFile);

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);
DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName);
DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
}

// Only the wide record is declared, so WIN32_FIND_DATA always names the W form.
#define WIN32_FIND_DATA WIN32_FIND_DATAW
