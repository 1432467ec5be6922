// Opening an address with the user's browser. Only http and https addresses
// are opened, by starting "xdg-open" with an argument vector (never a shell);
// everything else is refused. Tests record instead (win32_testing_ui.h).
// The shell's file operation: here only sending items to the recycle bin
// (FO_DELETE with FOF_ALLOWUNDO), which the stand-in maps to the desktop
// trash (the emulated world's own trash folder when VELBRIN_WORLD is set),
// and moving one file onto one path (FO_MOVE), where with FOF_ALLOWUNDO
// what it replaces goes to that trash in the same step (with
// FOF_MULTIDESTFILES the path is the file's new name, never a folder to move
// it into).
#pragma once

#include "windows.h"

// Dropped files: a global memory block holding DROPFILES, then the file
// names (UTF-16 when fWide) one after another, each ending in a zero, and a
// final zero.
struct HDROP__;
typedef HDROP__* HDROP;

typedef struct _DROPFILES {
  DWORD pFiles;
  POINT pt;
  BOOL fNC;
  BOOL fWide;
} DROPFILES, *LPDROPFILES;

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

extern "C" {
UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
void WINAPI DragFinish(HDROP hDrop);
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd);
}
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_NOERRORUI 0x0400

typedef WORD FILEOP_FLAGS;

typedef struct _SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // list of zero-terminated paths ending in an empty one
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

#ifdef __cplusplus
extern "C" {
#endif

// 0, or an error code (the item is left where it was).
int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp);

#ifdef __cplusplus
}
#endif
