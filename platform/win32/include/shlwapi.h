// Shell path helpers.
#pragma once

#include "windows.h"

extern "C" {
// The Windows path of a "file:" URL ("file:///C:/a%20b" gives "C:\a b";
// "file:///home/u/x", a host path, gives "Z:\home\u\x").
HRESULT WINAPI PathCreateFromUrlW(LPCWSTR pszUrl, LPWSTR pszPath, LPDWORD pcchPath, DWORD dwFlags);
}
