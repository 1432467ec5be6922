#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "stand_in.h"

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
  return ::unlink(win32::to_host_path(filename).c_str());
}

BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto wide = [](LPCSTR text) {
    std::u16string out(std::strlen(text) + 1, u'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return out;
  };
  return MoveFileExW(wide(existing).c_str(), wide(target).c_str(), flags);
}

}  // extern "C"
