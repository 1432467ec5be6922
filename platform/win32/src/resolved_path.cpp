#include "resolved_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string_view>

#include "file_internal.h"

namespace win32 {

std::string resolved_path_of(int fd) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(fd_path(fd).c_str(), buffer, sizeof buffer);
  // A full buffer may hold an answer cut short.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer || buffer[0] != '/') return {};
  std::string path(buffer, static_cast<size_t>(n));
  // The system marks a removed folder with this suffix, which a name may
  // carry too: a removed folder has no link left.
  constexpr std::string_view kRemoved = " (deleted)";
  if (std::string_view(path).ends_with(kRemoved)) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_nlink == 0) return {};
  }
  return path;
}

}  // namespace win32
