// What a program a test started says on a pipe, read until a text of its
// own comes (a line that says it is ready), the pipe ends or the hang
// margin (hang_limit.h) has passed, whichever is first.
//
//   const std::string said = testsupport::read_until(fd, "\n");
//   if (said.find('\n') == std::string::npos) ...   // it never said it
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "hang_limit.h"

namespace testsupport {

inline std::string read_until(int fd, const std::string& ending) {
  std::string said;
  const auto deadline = hang_deadline();
  while (said.find(ending) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  return said;
}

}  // namespace testsupport
