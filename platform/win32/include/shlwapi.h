// Shell path helpers.
#pragma once

#include "windows.h"

extern "C" {
// The Windows path of a "file:" URL ("file:///C:/a%20b" gives "C:\a b";
// "file:///home/u/x", a host path, gives "Z:\home\u\x").
// A "file:" URL of a Windows path ("C:\a b" gives "file:///C:/a%20b"); S_FALSE
// when the text is already a URL, which is copied unchanged.
HRESULT WINAPI UrlCreateFromPathW(LPCWSTR pszPath, LPWSTR pszUrl, LPDWORD pcchUrl, DWORD dwFlags);
HRESULT WINAPI PathCreateFromUrlW(LPCWSTR pszUrl, LPWSTR pszPath, LPDWORD pcchPath, DWORD dwFlags);
}
