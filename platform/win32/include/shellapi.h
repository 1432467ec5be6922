// Opening an address with the user's browser. Only http and https addresses
// are opened, by starting "xdg-open" with an argument vector (never a shell);
// everything else is refused. Tests record instead (win32_testing_ui.h).
#pragma once

#include "windows.h"

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

extern "C" {
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd);
}
