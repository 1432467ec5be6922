/*
 * Thin wrappers over the C runtime and the Windows shell for read-access checks, paths shown to
 * the user and opening addresses.
 */
#include "sys/fnc_shell.h"

#include <windows.h>
#include <share.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>

#ifndef _WIN32
#include "win32/user_paths.h"
#endif

namespace sys {

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
  // Opens with _SH_DENYNO so the check locks nothing against other programs while the file is
  // briefly open.
  FILE* file_ptr = _fsopen(path.c_str(), "rb", _SH_DENYNO);
  if (!file_ptr) return false;
  std::fclose(file_ptr);
  return true;
}

std::string path_for_user(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  return win32::path_for_user(path);
#endif
}

int open_url(const std::string& url) {
  const HINSTANCE answer = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, ".", 0);
  // The shell answers a number above 32 when it started the browser.
  if (reinterpret_cast<intptr_t>(answer) > 32) return 0;
  OutputDebugStringA("sys::open_url: Error: couldn't open html browser.\n");
  return -1;
}

}  // namespace sys
