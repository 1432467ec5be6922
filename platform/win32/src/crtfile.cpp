#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "stand_in.h"

namespace {

// A narrow file name is UTF-8, the file system's own form, so it reaches the
// host as it is; one that is not well formed would name another file once
// read with U+FFFD in it, and is refused.
bool narrow_name_ok(const char* name) {
  if (win32::is_valid_ansi(name)) return true;
  errno = EILSEQ;
  return false;
}

}  // namespace

extern "C" {

FILE* __cdecl _fsopen(const char* filename, const char* mode, int) {
  if (!filename || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  if (win32::injected_failure("_fsopen")) {
    errno = EACCES;
    return nullptr;
  }
  if (!narrow_name_ok(filename)) return nullptr;
  const std::string path = win32::to_host_path(filename);
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EACCES;  // Windows does not open folders as files
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

int __cdecl _unlink(const char* filename) {
  if (!filename) {
    errno = EINVAL;
    return -1;
  }
  if (!narrow_name_ok(filename)) return -1;
  return ::unlink(win32::to_host_path(filename).c_str());
}

BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!win32::is_valid_ansi(existing) || !win32::is_valid_ansi(target)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return FALSE;
  }
  return MoveFileExW(win32::ansi_to_wide(existing).c_str(), win32::ansi_to_wide(target).c_str(), flags);
}

}  // extern "C"
